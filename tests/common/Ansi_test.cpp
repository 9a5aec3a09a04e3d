/*
 * Checks the conversions between single-byte code-page text and UTF-8 (ansiToUtf8, utf8ToAnsi) and
 * QString (toQt, fromQt): round trips of every high byte, known pairs, '?' for characters outside
 * the code page, and invalid UTF-8 kept unchanged.
 */
#include "common/Ansi.h"

#include <QString>
#include <gtest/gtest.h>

TEST(Ansi, EveryHighByteWithACharacterRoundTrips)
{
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    // Even the five bytes with no character must round trip, but only the defined ones are
    // required to become a UTF-8 sequence of at least 2 bytes.
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string one(1, char(b));
        std::string utf8 = ansiToUtf8(one);
        EXPECT_EQ(utf8ToAnsi(utf8), one) << "byte " << b;
        EXPECT_EQ(fromQt(toQt(one)), one) << "byte " << b;
        if (undefined.find(char(b)) == std::string::npos) {
            EXPECT_GE(utf8.size(), 2u);
        }
    }
}

TEST(Ansi, KnownCharacters)
{
    struct Case { std::string ansi, utf8; };
    const Case cases[] = {
        {"\x80", "\u20AC"}, {"\xF1", "\u00F1"}, {"\xD1", "\u00D1"}, {"\x9F", "\u0178"},
        {"Caf\xE9", "Caf\u00E9"}, {"", ""}, {"abc", "abc"},
        {"\xC1rbol n\xFAmero 7 del caf\xE9", "\u00C1rbol n\u00FAmero 7 del caf\u00E9"},
        {"una l\xEDnea bastante m\xE1s larga que un texto corto\x80", "una l\u00EDnea bastante m\u00E1s larga que un texto corto\u20AC"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ansiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // U+4E2D has no byte in the code page, so it becomes one '?' while the ASCII rest passes
    // through unchanged.
    EXPECT_EQ(utf8ToAnsi("\u4E2D x"), "? x");
    EXPECT_EQ(fromQt(QString::fromUtf8("\u4E2D")), "?");
    // Bytes that are not valid UTF-8 are kept as they are.
    EXPECT_EQ(utf8ToAnsi("\xE9t\xE9"), "\xE9t\xE9");
}
