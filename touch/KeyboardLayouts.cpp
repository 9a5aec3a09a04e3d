/*
 * Builds the two built-in keyboard tables in design coordinates, each once. charKey makes 80 x 50
 * letter and number keys whose Alt value doubles as both corner labels. fixedKey makes keys that
 * type one value whatever the latch. calcKey makes pad keys with only a normal value. Both tables
 * live in function-local statics; scaleKeyTable fits a copy of one to the control's size.
 */
#include "common/AnsiLiteral.h"
#include "touch/KeyboardKey.h"

namespace {

// An ordinary key of the letter and number rows: both corner labels show the Alt value.
KeyboardKey charKey(int x, int y, const char *normal, const char *shifted, Value alt,
                    std::vector<std::string> alternatives = {})
{
    KeyboardKey key;
    key.x = x;
    key.y = y;
    key.width = 80;
    key.height = 50;
    key.normal = normal;
    key.shifted = shifted;
    key.alt = alt;
    // The Alt value fills both corners, so the corner label stays the same whether Shift is
    // latched or not.
    key.normalCorner = alt;
    key.shiftedCorner = alt;
    key.alternatives = std::move(alternatives);
    return key;
}

// A key that types the same value in every latch state.
KeyboardKey fixedKey(int x, int y, int width, int height, Value value, int icon = kiNONE, int latch = klNONE)
{
    KeyboardKey key;
    key.x = x;
    key.y = y;
    key.width = width;
    key.height = height;
    key.latch = latch;
    key.icon = icon;
    // The same value goes into all three latch slots, so Shift or Alt never changes what this key
    // types.
    key.normal = value;
    key.shifted = value;
    key.alt = value;
    return key;
}

KeyTable buildAlpha()
{
    // A none Alt value makes the key type nothing under Alt, because strokeForValue gives no
    // stroke for it.
    const Value none;
    KeyTable t;
    // Number row.
    t.push_back(charKey(80, 8, "1", "1", "'"));
    t.push_back(charKey(163, 8, "2", "2", "\""));
    t.push_back(charKey(247, 8, "3", "3", "#"));
    t.push_back(charKey(331, 8, "4", "4", "$"));
    t.push_back(charKey(415, 8, "5", "5", "%"));
    t.push_back(charKey(499, 8, "6", "6", "&"));
    t.push_back(charKey(583, 8, "7", "7", "/"));
    t.push_back(charKey(667, 8, "8", "8", "("));
    t.push_back(charKey(751, 8, "9", "9", ")"));
    t.push_back(charKey(835, 8, "0", "0", "="));
    // Top letter row.
    t.push_back(charKey(24, 64, "q", "Q", "ª"_ansi));
    t.push_back(charKey(108, 64, "w", "W", "º"_ansi));
    t.push_back(charKey(192, 64, "e", "E", "€"_ansi, {"é"_ansi, "É"_ansi}));
    t.push_back(charKey(276, 64, "r", "R", none));
    t.push_back(charKey(360, 64, "t", "T", none));
    t.push_back(charKey(444, 64, "y", "Y", none));
    t.push_back(charKey(528, 64, "u", "U", "¿"_ansi, {"ú"_ansi, "Ú"_ansi, "ü"_ansi, "Ü"_ansi}));
    t.push_back(charKey(612, 64, "i", "I", "?", {"í"_ansi, "Í"_ansi}));
    t.push_back(charKey(696, 64, "o", "O", "[", {"ó"_ansi, "Ó"_ansi}));
    t.push_back(charKey(780, 64, "p", "P", "]"));
    // Middle letter row.
    t.push_back(charKey(40, 120, "a", "A", "@", {"á"_ansi, "Á"_ansi}));
    t.push_back(charKey(124, 120, "s", "S", none));
    t.push_back(charKey(208, 120, "d", "D", none));
    t.push_back(charKey(292, 120, "f", "F", none));
    t.push_back(charKey(376, 120, "g", "G", none));
    t.push_back(charKey(460, 120, "h", "H", none));
    t.push_back(charKey(544, 120, "j", "J", "¡"_ansi));
    t.push_back(charKey(628, 120, "k", "K", "!"));
    t.push_back(charKey(712, 120, "l", "L", "{"));
    t.push_back(charKey(796, 120, "ñ"_ansi, "Ñ"_ansi, "}"));
    // Bottom letter row.
    t.push_back(charKey(56, 176, "z", "Z", "<"));
    t.push_back(charKey(140, 176, "x", "X", ">"));
    t.push_back(charKey(224, 176, "c", "C", "ç"_ansi));
    t.push_back(charKey(308, 176, "v", "V", "Ç"_ansi));
    t.push_back(charKey(392, 176, "b", "B", none));
    t.push_back(charKey(476, 176, "n", "N", "*"));
    t.push_back(charKey(560, 176, "m", "M", "+"));
    t.push_back(charKey(644, 176, ",", ",", ";"));
    t.push_back(charKey(728, 176, ".", ".", ":"));
    t.push_back(charKey(812, 176, "-", "-", "_"));
    // Space bar, Esc, latches, editing keys.
    t.push_back(fixedKey(236, 232, 382, 50, " "));
    t.push_back(fixedKey(8, 8, 66, 50, "Esc"));
    // Numeric values are virtual-key codes: 16 for the two Shift latches, 13 for Enter, 37 and 39
    // for the arrows. Keys with an icon show no text.
    t.push_back(fixedKey(8, 232, 110, 50, 16, kiSHIFT, klSHIFT));
    t.push_back(fixedKey(122, 232, 110, 50, "Alt", kiNONE, klALT));
    t.push_back(fixedKey(622, 232, 110, 50, "Alt", kiNONE, klALT));
    t.push_back(fixedKey(736, 232, 110, 50, 16, kiSHIFT, klSHIFT));
    // Backspace is typed as the one-character text 8, which qtKeyForCharacter turns into
    // Qt::Key_Backspace.
    t.push_back(fixedKey(919, 8, 94, 50, "\x08", kiBACKSPACE));
    // The Enter key is 134 pixels tall and spans the top and middle letter rows.
    t.push_back(fixedKey(919, 80, 94, 134, 13, kiENTER));
    t.push_back(fixedKey(869, 232, 70, 50, 37, kiLEFT));
    t.push_back(fixedKey(943, 232, 70, 50, 39, kiRIGHT));
    return t;
}

// Calculator keys carry only a normal value and an empty shifted value.
KeyboardKey calcKey(int x, int y, int width, int height, Value value, int icon = kiNONE)
{
    KeyboardKey key;
    key.x = x;
    key.y = y;
    key.width = width;
    key.height = height;
    key.icon = icon;
    key.normal = value;
    // The empty shifted text and the missing Alt value leave a pad key with at most one one-byte
    // character, so popupForKey never opens a pop-up for these keys.
    key.normalCorner = "";
    key.shifted = "";
    return key;
}

KeyTable buildCalc()
{
    KeyTable t;
    t.push_back(calcKey(6, 6, 76, 74, "\x08", kiBACKSPACE));
    t.push_back(calcKey(88, 6, 76, 74, "/"));
    t.push_back(calcKey(170, 6, 76, 74, "*"));
    t.push_back(calcKey(252, 6, 76, 74, "-"));
    t.push_back(calcKey(6, 85, 76, 74, "7"));
    t.push_back(calcKey(88, 85, 76, 74, "8"));
    t.push_back(calcKey(170, 85, 76, 74, "9"));
    // Plus and Enter are 152 pixels tall, two 74-pixel rows plus the gap. Zero is 157 pixels wide,
    // two columns plus the gap.
    t.push_back(calcKey(252, 85, 76, 152, "+"));
    t.push_back(calcKey(6, 164, 76, 74, "4"));
    t.push_back(calcKey(88, 164, 76, 74, "5"));
    t.push_back(calcKey(170, 164, 76, 74, "6"));
    t.push_back(calcKey(6, 243, 76, 74, "1"));
    t.push_back(calcKey(88, 243, 76, 74, "2"));
    t.push_back(calcKey(170, 243, 76, 74, "3"));
    t.push_back(calcKey(252, 243, 76, 152, 13, kiENTER));
    t.push_back(calcKey(6, 322, 157, 74, "0"));
    t.push_back(calcKey(170, 322, 76, 74, ","));
    return t;
}

} // namespace

const KeyTable &alphaKeyTable()
{
    // Built on the first call. C++ makes the initialisation of a function-local static
    // thread-safe, and the reference stays valid for the rest of the program.
    static const KeyTable table = buildAlpha();
    return table;
}

const KeyTable &calcKeyTable()
{
    static const KeyTable table = buildCalc();
    return table;
}
