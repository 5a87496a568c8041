#include "VirtualKeys.h"

#include <QKeyEvent>

namespace zanto {

namespace {

// xkb key codes (evdev + 8) of the main row "1" .. "9", "0".
constexpr quint32 XkbDigit1 = 10;
constexpr quint32 XkbDigit0 = 19;

uint16_t Code(int value)
{
    return static_cast<uint16_t>(value);
}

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
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: // the keypad's Enter is VK_RETURN as well
        return vk::Return;
    case Qt::Key_PageUp:
        return vk::Prior;
    case Qt::Key_PageDown:
        return vk::Next;
    case Qt::Key_Left:
        return vk::Left;
    case Qt::Key_Up:
        return vk::Up;
    case Qt::Key_Right:
        return vk::Right;
    case Qt::Key_Down:
        return vk::Down;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear: // the keypad's 5 with Num Lock off
        return 12;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return vk::None;
    }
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
