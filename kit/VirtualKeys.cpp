/*
 * Translates between Qt key codes and virtual-key numbers. Function keys, digits, letters and
 * numeric-pad digits are mapped by arithmetic, and the namedKeys table covers the rest. Several Qt
 * keys share one code (Return and Enter, Tab and Backtab), so the reverse lookup gives the first
 * table entry for a code. Plus, minus, comma and period map differently with and without the
 * keypad modifier.
 */
#include "kit/VirtualKeys.h"

#include <QKeyEvent>
#include <array>
#include <utility>

namespace {

// Keys whose codes are not the Qt key's own character code.
constexpr std::array<std::pair<int, int>, 36> namedKeys{{
    {Vk::Back, Qt::Key_Backspace}, {Vk::Tab, Qt::Key_Tab}, {Vk::Return, Qt::Key_Return},
    {Vk::Shift, Qt::Key_Shift}, {Vk::Control, Qt::Key_Control}, {Vk::Menu, Qt::Key_Alt},
    {Vk::Pause, Qt::Key_Pause}, {Vk::Capital, Qt::Key_CapsLock}, {Vk::Escape, Qt::Key_Escape},
    {Vk::Space, Qt::Key_Space}, {Vk::Prior, Qt::Key_PageUp}, {Vk::Next, Qt::Key_PageDown},
    {Vk::End, Qt::Key_End}, {Vk::Home, Qt::Key_Home}, {Vk::Left, Qt::Key_Left}, {Vk::Up, Qt::Key_Up},
    {Vk::Right, Qt::Key_Right}, {Vk::Down, Qt::Key_Down}, {Vk::Insert, Qt::Key_Insert},
    {Vk::Delete, Qt::Key_Delete}, {Vk::NumLock, Qt::Key_NumLock}, {Vk::Scroll, Qt::Key_ScrollLock},
    {Vk::Multiply, Qt::Key_Asterisk}, {Vk::Add, Qt::Key_Plus}, {Vk::Subtract, Qt::Key_Minus},
    {Vk::Divide, Qt::Key_Slash}, {Vk::Return, Qt::Key_Enter}, {Vk::Tab, Qt::Key_Backtab},
    {Vk::Control, Qt::Key_Meta}, {Vk::Menu, Qt::Key_AltGr},
    // The OEM keys of a Spanish keyboard.
    {186, Qt::Key_QuoteLeft}, {187, Qt::Key_Plus}, {188, Qt::Key_Comma}, {189, Qt::Key_Minus},
    {190, Qt::Key_Period}, {222, Qt::Key_Apostrophe},
}};

}  // namespace

int vkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // F1..F24 are contiguous on both sides.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return Vk::F1 + (qtKey - Qt::Key_F1);
    if (modifiers & Qt::KeypadModifier) {
        // For example, Key_5 with the keypad modifier gives 96+5 = 101.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return Vk::Numpad0 + (qtKey - Qt::Key_0);
        // The keypad's decimal key may arrive as either period or comma.
        if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma)
            return Vk::Decimal;
        switch (qtKey) {
        case Qt::Key_Enter: return Vk::Return;
        case Qt::Key_Plus: return Vk::Add;
        case Qt::Key_Minus: return Vk::Subtract;
        case Qt::Key_Asterisk: return Vk::Multiply;
        case Qt::Key_Slash: return Vk::Divide;
        default: break;
        }
    }
    // Qt's codes for digits and capital letters equal their virtual-key codes, so they are
    // returned unchanged.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // Without the keypad these four must reach the OEM codes (186 and up). Otherwise the loop
    // below would find Add or Subtract first for plus and minus.
    if (qtKey == Qt::Key_Plus || qtKey == Qt::Key_Minus || qtKey == Qt::Key_Comma || qtKey == Qt::Key_Period) {
        // Outside the keypad these are OEM keys.
        for (const auto &[vk, key] : namedKeys)
            if (key == qtKey && vk >= 186)
                return vk;
    }
    // The first matching entry wins.
    for (const auto &[vk, key] : namedKeys)
        if (key == qtKey)
            return vk;
    // Keys not covered above give 0.
    return 0;
}

int qtKeyFromVk(int vk)
{
    if (vk >= Vk::F1 && vk <= Vk::F1 + 23)
        return Qt::Key_F1 + (vk - Vk::F1);
    // Digits and letters map back to themselves.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // Numeric-pad codes come back as plain digit keys. The keypad distinction does not survive the
    // round trip.
    if (vk >= Vk::Numpad0 && vk <= Vk::Numpad0 + 9)
        return Qt::Key_0 + (vk - Vk::Numpad0);
    if (vk == Vk::Decimal)
        return Qt::Key_Period;
    // The first entry with the code wins. For example, Return gives Key_Return rather than
    // Key_Enter, and both Add and 187 give Key_Plus.
    for (const auto &[code, key] : namedKeys)
        if (code == vk)
            return key;
    return 0;
}

int vkOf(const QKeyEvent *event)
{
    return vkFromQtKey(event->key(), event->modifiers());
}
