/*
 * Converts bytes to two-digit hexadecimal text and back. The decoder refuses odd lengths and any
 * pair with a character that is not a hex digit.
 */
#include "common/HexText.h"

#include "common/TextProcs.h"

std::string toHexText(std::string_view bytes, bool lowerCase)
{
    const char *digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // High half first: the byte 0xA5 gives "A5".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::optional<std::string> fromHexText(std::string_view hex)
{
    if (hex.size() % 2)
        return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < hex.size(); i += 2) {
        // hexDigitValue returns a negative value for a non-digit; either half being negative fails
        // the whole text.
        const int high = hexDigitValue(hex[i]), low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "7f" gives 7*16 + 15 = 127.
        bytes[i / 2] = char(high * 16 + low);
    }
    return bytes;
}
