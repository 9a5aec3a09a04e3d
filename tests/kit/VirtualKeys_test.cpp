/*
 * Checks the mapping from a Qt key plus its modifiers, or from a QKeyEvent, to a numeric
 * virtual-key code, and that codes map back to Qt keys.
 */
#include "kit/VirtualKeys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(VirtualKeys, QtKeysGiveTheirCodes)
{
    // The keypad modifier chooses between the main-block and the numeric-pad code of the same Qt
    // key, so Key_0 gives 48 without it and 96 with it.
    constexpr auto keypad = Qt::KeypadModifier;
    struct Case
    {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int vk;
    } cases[] = {
        {Qt::Key_A, {}, 65},          {Qt::Key_Z, {}, 90},          {Qt::Key_0, {}, 48},
        {Qt::Key_9, {}, 57},          {Qt::Key_F1, {}, 112},        {Qt::Key_F12, {}, 123},
        {Qt::Key_F24, {}, 135},       {Qt::Key_Return, {}, 13},     {Qt::Key_Enter, keypad, 13},
        {Qt::Key_Escape, {}, 27},     {Qt::Key_Tab, {}, 9},         {Qt::Key_Backtab, {}, 9},
        {Qt::Key_Backspace, {}, 8},   {Qt::Key_Space, {}, 32},      {Qt::Key_PageUp, {}, 33},
        {Qt::Key_PageDown, {}, 34},   {Qt::Key_End, {}, 35},        {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},       {Qt::Key_Up, {}, 38},         {Qt::Key_Right, {}, 39},
        {Qt::Key_Down, {}, 40},       {Qt::Key_Insert, {}, 45},     {Qt::Key_Delete, {}, 46},
        {Qt::Key_Shift, {}, 16},      {Qt::Key_Control, {}, 17},    {Qt::Key_Alt, {}, 18},
        {Qt::Key_NumLock, {}, 144},   {Qt::Key_ScrollLock, {}, 145},
        // The numeric pad has codes of its own.
        {Qt::Key_0, keypad, 96},      {Qt::Key_7, keypad, 103},     {Qt::Key_9, keypad, 105},
        {Qt::Key_Asterisk, keypad, 106}, {Qt::Key_Plus, keypad, 107}, {Qt::Key_Minus, keypad, 109},
        {Qt::Key_Period, keypad, 110}, {Qt::Key_Comma, keypad, 110}, {Qt::Key_Slash, keypad, 111},
        // The same characters on the main block are OEM keys.
        {Qt::Key_Plus, {}, 187},      {Qt::Key_Comma, {}, 188},     {Qt::Key_Minus, {}, 189},
        {Qt::Key_Period, {}, 190},
        // Shift or Ctrl do not change the code.
        {Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, 116}, {Qt::Key_A, Qt::ControlModifier, 65},
        // Keys without a code.
        {Qt::Key_Launch0, {}, 0},     {Qt::Key_unknown, {}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vkFromQtKey(c.qtKey, c.modifiers), c.vk) << "Qt key 0x" << std::hex << c.qtKey;
        QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
        // vkOf must give, from an event built with the same key and modifiers, the same code as
        // vkFromQtKey does from the pair.
        EXPECT_EQ(vkOf(&event), c.vk) << "Qt key 0x" << std::hex << c.qtKey;
    }
}

TEST(VirtualKeys, CodesRoundTrip)
{
    std::vector<int> codes = {8, 9, 13, 16, 17, 18, 19, 20, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46,
                              144, 145, 186, 187, 188, 189, 190, 222};
    // Letters and digits use their own character codes, so 'A' is 65 and '0' is 48, and F1 to F24
    // are the unbroken run 112 to 135.
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        codes.push_back(vk);
    for (int vk = '0'; vk <= '9'; ++vk)
        codes.push_back(vk);
    for (int vk = 112; vk <= 135; ++vk)
        codes.push_back(vk);
    for (int vk : codes) {
        const int key = qtKeyFromVk(vk);
        ASSERT_NE(key, 0) << vk;
        // Main-block codes must come back with no modifier given.
        EXPECT_EQ(vkFromQtKey(key), vk) << vk;
    }
    // Numeric-pad codes come back with the keypad modifier.
    for (int vk = 96; vk <= 111; ++vk) {
        if (vk == 108)  // the separator key has no Qt key
            continue;
        // qtKeyFromVk gives a plain Qt key, so without the keypad modifier 96 would come back as
        // 48, the main-block zero.
        const int key = qtKeyFromVk(vk);
        ASSERT_NE(key, 0) << vk;
        EXPECT_EQ(vkFromQtKey(key, Qt::KeypadModifier), vk) << vk;
    }
    // Codes 0 and 255 have no Qt key and give 0.
    EXPECT_EQ(qtKeyFromVk(0), 0);
    EXPECT_EQ(qtKeyFromVk(255), 0);
}
