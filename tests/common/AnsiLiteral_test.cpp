/*
 * Checks that the _ansi suffix turns UTF-8 source text into single-byte code-page text while
 * compiling. It checks every defined character against its byte, compares literals with their
 * hand-escaped forms (including joined pieces and an embedded NUL), and converts the bytes back
 * with ansiToUtf8.
 */
#include "common/AnsiLiteral.h"

#include "common/Ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Converted while compiling: these would not build otherwise.
static_assert(std::string_view("Versión"_ansi) == "Versi\xF3n");
// sizeof counts the terminating NUL, so equal sizes show that the accented letter became one byte:
// 7 on both sides.
static_assert(sizeof("Sábado"_ansi) == sizeof("S\xE1" "bado"));
static_assert(U'ñ'_ansi == '\xF1' && U'€'_ansi == '\x80');

namespace {
// Builds the byte values from..to inclusive, skipping any listed in leaveOut; for example,
// 0x80..0x9F minus five bytes gives 27.
std::string bytes(int from, int to, std::string_view leaveOut = "")
{
    std::string out;
    for (int b = from; b <= to; ++b)
        if (leaveOut.find(char(b)) == std::string_view::npos)
            out += char(b);
    return out;
}
}

TEST(AnsiLiteral, EveryCharacterOfTheCodePageGivesItsByte)
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character; A0 and AD are invisible in a source.
    const std::string upperControls = "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"_ansi;
    const std::string latin1 = "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
                               "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"_ansi;
    EXPECT_EQ(upperControls, bytes(0x80, 0x9F, "\x81\x8D\x8F\x90\x9D"));
    // Every byte from 0xA0 to 0xFF has a character, so all 96 must appear in order.
    EXPECT_EQ(latin1, bytes(0xA0, 0xFF));
    EXPECT_EQ(ansiToUtf8(latin1), "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
                                  "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ");
}

TEST(AnsiLiteral, HoldsTheSameBytesAsTheEscapedForm)
{
    struct Case {
        std::string converted, escaped;
    };
    const Case cases[] = {
        {"Versión "_ansi, "Versi\xF3n "},
        {"¿Está seguro?"_ansi, "\xBF" "Est\xE1 seguro?"},
        {"Sábado   "_ansi, "S\xE1" "bado   "},
        {"Nº lector"_ansi, "N\xBA lector"},
        {"Añadiendo registros...\r\n"_ansi, "A\xF1" "adiendo registros...\r\n"},
        {"sin acentos"_ansi, "sin acentos"},
        {""_ansi, ""},
        // pieces without a suffix join the converted literal
        {"Se va a borrar la empresa.\r\n\r\n" "¿Desea continuar?"_ansi, "Se va a borrar la empresa.\r\n\r\n\xBF" "Desea continuar?"},
        {std::string("línea\0binario"_ansi, 13), std::string("l\xEDnea\0binario", 13)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.converted, c.escaped);
    // sizeof reaches past the embedded NUL to the literal's end (14 bytes with the terminator), so
    // the bytes after the NUL are compared as well.
    EXPECT_EQ(sizeof("línea\0binario"_ansi), sizeof("l\xEDnea\0binario"));
}
