#pragma once

#include <QColor>

#include <cstdint>

namespace zanto {

// Colours as the game writes them, $00BBGGRR: blue in the most significant byte.
using ColorRef = uint32_t;

inline QColor ToQColor(ColorRef value)
{
    return QColor(static_cast<int>(value & 0xFFU), static_cast<int>((value >> 8) & 0xFFU),
                  static_cast<int>((value >> 16) & 0xFFU));
}

} // namespace zanto
