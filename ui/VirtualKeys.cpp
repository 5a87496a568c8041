#include "VirtualKeys.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace zanto {

namespace {

// xkb key codes (evdev + 8) of the main row "1" .. "9", "0".
constexpr quint32 XkbDigit1 = 10;
constexpr quint32 XkbDigit0 = 19;

uint16_t Code(int value)
{
    return static_cast<uint16_t>(value);
}

// The keys known by name; keypad arrows and page keys arrive as the ordinary ones.
constexpr std::array<std::pair<int, uint16_t>, 9> NamedKeys{{
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return}, // the keypad's Enter is VK_RETURN as well
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Clear, 12}, // the keypad's 5 with Num Lock off
}};

} // namespace

uint16_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return Code((keypad ? vk::Numpad0 : vk::Digit0) + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return Code('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return Code(112 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : NamedKeys)
        if (key == qtKey)
            return code;
    return vk::None;
}

uint16_t VirtualKeyOf(const QKeyEvent& event, bool scanCodesAreXkb)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const quint32 scanCode = event.nativeScanCode();
    if (scanCodesAreXkb && !modifiers.testFlag(Qt::KeypadModifier) && scanCode >= XkbDigit1
        && scanCode <= XkbDigit0) {
        const quint32 digit = (scanCode - XkbDigit1 + 1) % 10;
        return Code(vk::Digit0 + static_cast<int>(digit));
    }
    return VirtualKeyOf(event.key(), modifiers);
}

} // namespace zanto
