#pragma once

#include <Qt>

#include <cstdint>

class QKeyEvent;

namespace zanto {

// The game's key table speaks Windows virtual-key codes; these are the few it and its
// neighbours need.
namespace vk {
inline constexpr uint16_t None = 0;
inline constexpr uint16_t Return = 13;
inline constexpr uint16_t Prior = 33; // Page Up
inline constexpr uint16_t Next = 34;  // Page Down
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
inline constexpr uint16_t Digit0 = 48;  // main keyboard row, '0' .. '9'
inline constexpr uint16_t Numpad0 = 96; // keypad digits with Num Lock on, 96 .. 105
} // namespace vk

// The virtual-key code of a Qt key. Keypad digits get the keypad codes, keypad arrows and
// page keys the ordinary ones; modifiers play no part.
uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// As above, for a real key event. A shifted digit of the main row arrives as its symbol
// ('"' for Shift+2 on a German keyboard); on X11 and Wayland the key's scan code still tells
// the digit, so the key keeps its code the way it does under Windows.
uint16_t VirtualKeyOf(const QKeyEvent& event, bool scanCodesAreXkb);

} // namespace zanto
