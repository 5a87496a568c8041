#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zanto {

// The four settings the settings file keeps beside the high-score table, in the order a save
// writes them, each with the value it takes when the file has none.
enum class SettingKey { P1Align, FieldCount, Deep, Speed };

struct SettingKeyInfo {
    std::string_view Name;
    int32_t Default;
};

inline constexpr std::array<SettingKeyInfo, 4> SettingTable{{
    {"P1Align", 3},
    {"FieldCount", 5},
    {"Deep", 10},
    {"Speed", 1000},
}};

constexpr const SettingKeyInfo& Setting(SettingKey key)
{
    return SettingTable[static_cast<std::size_t>(key)];
}

} // namespace zanto
