/*
 * Tests Transform's picture formatting for numbers, text, dates, logicals and nil, plus the
 * default display text of each value kind. The pictures combine @ functions (E, Z, R, !, K) with
 * template characters, and every case fixes the exact output.
 */
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/Transform.h"

#include <gtest/gtest.h>

TEST(Transform, NumberPictures)
{
    // @E swaps the separators: dots mark thousands and a comma the decimals. @Z leaves a true zero
    // blank, but 0.001 still shows 0,00. A number that doesn't fit fills its template with
    // asterisks. @R keeps the template's literals, and an empty picture gives ten places.
    const struct { double number; const char *picture, *text; } cases[] = {
        {1234567.891, "@E 999,999,999.99", "  1.234.567,89"},
        {1234.5, "@E 999,999.99", "  1.234,50"},
        {-1234.5, "@E 999,999.99", " -1.234,50"},
        {-12, "@E 999,999.99", "    -12,00"},
        {-123456, "@E 999,999", "*******"},  // the sign needs a place too
        {-999, "@E 9,999", " -999"},
        {0, "@E 999,999.99", "      0,00"},
        {0, "@EZ 9999.99", "       "},
        {0.001, "@EZ 9999.99", "   0,00"},
        {12.345, "@EZ 9999.99", "  12,35"},
        {1234567, "@E ###,###,###", "  1.234.567"},
        {0, "@E ###,###,###", "          0"},
        {5, "@E 99", " 5"},
        {123, "@E 99", "**"},
        {1234567.5, "@E 999,999.99", "*******,**"},
        {1234.5, "999,999.99", "  1,234.50"},
        {42, "9999", "  42"},
        {-3.14159, "99.999", "-3.142"},
        {0.5, ".99", ".50"},
        {7, "@R 99-99", "  - 7"},
        {7, "", "         7"},
        {1.5, "@E", "         1,50"},
        {0, "@Z", "          "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Transform(c.number, c.picture), c.text) << c.number << " with " << c.picture;
}

TEST(Transform, TextPictures)
{
    // X copies a character and ! uppercases one. Without @R a literal takes a place of its own, so
    // 12345 with 99-99 loses the 3. @R inserts the literal without dropping any character, and
    // functions combine, as in @R!.
    const struct { const char *text, *picture, *result; } cases[] = {
        {"abc", "@!", "ABC"},
        {"abc", "@K", "abc"},
        {"abcdef", "XXX", "abc"},
        {"ab", "XXXX", "ab  "},
        {"1234", "@R 99-99", "12-34"},
        {"12345", "99-99", "12-45"},
        {"abcd", "!X!X", "AbCd"},
        {"ñandú"_ansi, "@!", "ÑANDÚ"_ansi},
        {"ab", "@R! X/X", "A/B"},
        {"", "@!", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Transform(c.text, c.picture), c.result) << c.text << " with " << c.picture;
}

TEST(Transform, OtherValues)
{
    // Dates show as day/month/year, and @E doesn't change them.
    EXPECT_EQ(Transform(makeDate(2024, 3, 7), ""), "07/03/2024");
    EXPECT_EQ(Transform(makeDate(2024, 3, 7), "@E"), "07/03/2024");
    EXPECT_EQ(Transform(true, ""), "T");
    EXPECT_EQ(Transform(false, "Y"), "N");
    // Nil formats to empty text whatever the picture.
    EXPECT_EQ(Transform(Value(), "@E 999"), "");
}

TEST(Transform, DisplayText)
{
    EXPECT_EQ(displayText("texto"), "texto");
    EXPECT_EQ(displayText(12), "        12");
    EXPECT_EQ(displayText(-0.75), "        -0.75");
    EXPECT_EQ(displayText(true), ".T.");
    EXPECT_EQ(displayText(makeDate(2024, 12, 31)), "31/12/2024");
    EXPECT_EQ(displayText(Value()), "");
}
