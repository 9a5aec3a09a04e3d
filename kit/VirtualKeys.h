#pragma once
// Virtual-key codes, the key numbers that the forms' key handlers receive, and their
// mapping to and from Qt's keys.
#include <Qt>

class QKeyEvent;

namespace Vk {
enum : int {
    Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20,
    Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
    Down = 40, Insert = 45, Delete = 46, Digit0 = 48, A = 65, Z = 90, Numpad0 = 96, Multiply = 106,
    Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, F2 = 113, F3 = 114, F4 = 115,
    F10 = 121, F12 = 123, NumLock = 144, Scroll = 145
};
}

// The virtual-key code of a Qt key; keypad keys (with the keypad modifier) give the
// numeric-pad codes. 0 for a key without a code.
int vkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The Qt key of a virtual-key code (0 when none).
int qtKeyFromVk(int vk);
int vkOf(const QKeyEvent *event);
