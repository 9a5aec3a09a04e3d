/*
 * Turns what a keyboard-wedge scanner types into keypad keys, undoing the characters an English
 * layout changes on a Spanish keyboard.
 */
#include "scanner/ScannerKeys.h"

#include <string_view>

std::optional<std::string> keyFromChar(char32_t character, bool scannerIngles)
{
    if (character >= U'0' && character <= U'9')
        return std::string(1, char(character));
    constexpr std::string_view unchanged = ".$%/+ _";
    // The check below 128 keeps the narrowing cast from making a wider character pass as one of
    // these: U+012E would cast to '.'.
    if (character < 128 && unchanged.find(char(character)) != std::string_view::npos)
        return std::string(1, char(character));
    switch (character) {
    case U'\'':
        return std::string("-");
    case U'\u00BF':  // inverted question mark
        return std::string("+");
    case U'-':
        // With the English layout, the key typed as '-' is the scanner's '/'.
        return std::string(scannerIngles ? "/" : "-");
    case U'?':
        if (scannerIngles)
            return std::string("_");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> keyFromLetterKey(int virtualKey)
{
    // 65 to 90 are the codes of 'A' to 'Z', so the code itself is the letter.
    if (virtualKey >= 65 && virtualKey <= 90)
        return std::string(1, char(virtualKey));
    return std::nullopt;
}
