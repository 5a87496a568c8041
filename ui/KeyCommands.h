#pragma once

#include "PieceCode.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace zanto {

// The keys that move and turn the piece; the digits are those of the main row.
inline constexpr std::array<std::pair<uint16_t, PieceCode>, 10> KeyCommands{{
    {vk::Prior, PieceCode::TurnCounterclockwise},
    {vk::Next, PieceCode::TurnClockwise},
    {vk::Left, PieceCode::Left},
    {vk::Digit0 + 4, PieceCode::Left},
    {vk::Up, PieceCode::Up},
    {vk::Digit0 + 8, PieceCode::Up},
    {vk::Right, PieceCode::Right},
    {vk::Digit0 + 6, PieceCode::Right},
    {vk::Down, PieceCode::Down},
    {vk::Digit0 + 2, PieceCode::Down},
}};

constexpr bool IsGameKey(uint16_t key)
{
    return std::any_of(KeyCommands.begin(), KeyCommands.end(), [key](const auto& entry) { return entry.first == key; });
}

} // namespace zanto
