/*
 * Tests number-to-text conversion and reading, padding and centring, empty and nil choices, case
 * changes, SQL sort order, colour parsing, list and memo conversion and integer scaling. Every
 * case fixes an exact output string, including rounding and what happens when a value is too wide
 * for its field.
 */
#include "common/AnsiLiteral.h"
#include "common/NumberText.h"
#include "common/Scaling.h"
#include "common/ApplicationInfo.h"
#include "common/TextProcs.h"

#include <gtest/gtest.h>

TEST(NumberText, StrRightAlignsRoundsAndOverflowsToAsterisks)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. 1.005 still rounds up to 1.01. A
    // number too wide fills the width with asterisks. A leading zero is dropped when there is no
    // room for it, as in .50. Width 0 gives empty text.
    const struct { double number; int width, decimals; const char *text; } cases[] = {
        {7, 3, 0, "  7"},         {-5, 3, 0, " -5"},       {12345, 3, 0, "***"},   {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},      {1.005, 6, 2, "  1.01"}, {2.675, 5, 2, " 2.68"}, {0.5, 3, 2, ".50"},
        {-0.5, 4, 2, "-.50"},     {-0.001, 5, 2, " 0.00"}, {1234.5, 6, 2, "******"}, {42, 10, 0, "        42"},
        {99.996, 6, 2, "100.00"}, {1e300, 5, 0, "*****"},  {3, 0, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(STR(c.number, c.width, c.decimals), c.text) << c.number << " " << c.width << " " << c.decimals;
}

TEST(NumberText, ValReadsTheLeadingNumber)
{
    // Leading spaces are skipped and reading stops at the first character that can't continue the
    // number. Text with no number reads as 0.
    const struct { const char *text; double number; } cases[] = {
        {"12", 12}, {"  -3.5x", -3.5}, {"1.2.3", 1.2}, {"abc", 0}, {"", 0}, {"+7", 7}, {"08", 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VAL(c.text), c.number) << c.text;
}

TEST(NumberText, DefaultWidthForm)
{
    // An integer comes right-aligned in ten places. -1.5 gives -1 padded to ten, followed by .50,
    // and 1.125 keeps all three decimals.
    EXPECT_EQ(defaultNumberText(5), "         5");
    EXPECT_EQ(defaultNumberText(-1.5), "        -1.50");
    EXPECT_EQ(defaultNumberText(1.125), "         1.125");
    EXPECT_EQ(defaultNumberText(12345678901.0), std::string(9, ' ') + "12345678901");
}

TEST(TextProcs, CerosFillsCutsAndKeepsTheSign)
{
    // Surrounding spaces are dropped and too-long text keeps its rightmost characters. A number is
    // rounded first, so 2.6 gives 003. A number too wide for the field gives asterisks.
    const struct { Value value; int length; const char *fill; const char *text; } cases[] = {
        {7, 3, "0", "007"},          {"12345", 3, "0", "345"},   {" 42 ", 4, "0", "0042"},
        {-5, 3, "0", "0-5"},         {12345, 3, "0", "***"},     {2.6, 3, "0", "003"},
        {"", 2, "0", "00"},          {"7", 4, "ab", "bab7"},    {7, 0, "0", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CEROS(c.value, c.length, c.fill), c.text) << c.value.toString();
}

TEST(TextProcs, CpadlUsesTheGeneralConversion)
{
    EXPECT_EQ(CPADL(1.5, 5), "  1.5");
    // Logicals convert to .T. or .F., and text longer than the width keeps its right end.
    EXPECT_EQ(CPADL(true, 4), " .T.");
    EXPECT_EQ(CPADL("abc", 2), "bc");
}

TEST(TextProcs, CentraPadsOnlyTheLeft)
{
    // The left padding is half the room left over, rounded down: (10 - 3) / 2 = 3 spaces. A width
    // shorter than the text leaves it unchanged.
    EXPECT_EQ(CENTRA("abc", 10), "   abc");
    EXPECT_EQ(CENTRA("abc", 2), "abc");
    EXPECT_EQ(CENTRA("ab", 6, "*"), "**ab");
    EXPECT_EQ(CENTRA("x").size(), 40u);
}

TEST(TextProcs, IfNilAndIfEmpty)
{
    // Blank text, zero, false, an empty Date and an empty List all count as empty. When every
    // argument is empty the last one is returned.
    EXPECT_TRUE(IFEMPTY({"", 0, Value()}).isNil());
    EXPECT_EQ(IFEMPTY({"", "x"}).text(), "x");
    EXPECT_EQ(IFEMPTY({"  ", false, Date{}, List{}, 3}).number(), 3.0);
    EXPECT_EQ(IFEMPTY({"", 0}).number(), 0.0);  // the last argument
    EXPECT_TRUE(IFEMPTY({}).isNil());
    // Zero is not nil, so IFNIL returns it.
    EXPECT_EQ(IFNIL({Value(), 0, 1}).number(), 0.0);
    EXPECT_TRUE(IFNIL({Value(), Value()}).isNil());
    Value a = 1, b = "b";
    SWAP(a, b);
    EXPECT_EQ(a.text(), "b");
    EXPECT_EQ(b.number(), 1.0);
    EXPECT_EQ(TOSTR(Value()), "");
    EXPECT_EQ(TOSTR(false), ".F.");
}

TEST(TextProcs, CaseOfWindows1252Letters)
{
    // Case changes cover Windows-1252 accented letters.
    EXPECT_EQ(UPPER("año éxito ÿ"_ansi), "AÑO ÉXITO Ÿ"_ansi);
    EXPECT_EQ(LOWER("ÁRBOL × Ñ"_ansi), "árbol × ñ"_ansi);  // the multiplication sign stays
}

TEST(TextProcs, CamelCaseAndCapitalize)
{
    // Trailing spaces go. A hyphen, a digit or a dot starts a new word, as 2a.b becoming 2A.B
    // shows.
    EXPECT_EQ(CAMELCASE("hola MUNDO-bien  "), "Hola Mundo-Bien");
    EXPECT_EQ(CAMELCASE("ARTÍCULO 2a.b"_ansi), "Artículo 2A.B"_ansi);
    EXPECT_EQ(TextWords::wordCharacters.size(), 37u);
    EXPECT_EQ(CAMELCASE("Ñuño"_ansi), "Ñuño"_ansi);
    // Runs of spaces collapse, ends are trimmed, and short joining words stay lowercase even at
    // the start.
    EXPECT_EQ(STRCAPITALIZE("CASA  DE la   MONEDA y timbre "), "Casa de la Moneda y Timbre");
    EXPECT_EQ(STRCAPITALIZE("de madrid"), "de Madrid");
}

TEST(TextProcs, DescendingSkipsSeparatorsInBrackets)
{
    EXPECT_EQ(DESCENDING("Fecha"), "Fecha DESC");
    EXPECT_EQ(DESCENDING("Fecha, Numero"), "Fecha DESC, Numero DESC");
    // A comma inside parentheses is not a separator, and the spacing after each comma is kept.
    EXPECT_EQ(DESCENDING("COALESCE(a, b),c"), "COALESCE(a, b) DESC,c DESC");
}

TEST(TextProcs, HtmlColours)
{
    // The result is R + G × 256 + B × 65536. In the short form each digit is taken as it stands,
    // so F00 gives 15, not 255. Four digits or none give 0.
    const struct { const char *colour; int value; } cases[] = {
        {"F00", 15}, {"#F00", 15}, {"FF0000", 255}, {"#00ff00", 65280}, {"0000FF", 16711680},
        {"#123", 1 + 2 * 256 + 3 * 65536}, {"FFFF", 0}, {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HTMLTORGB(c.colour), c.value) << c.colour;
}

TEST(TextProcs, ListsAndMemos)
{
    EXPECT_TRUE(MEMOTOARRAY("").empty());
    const List lines = MEMOTOARRAY("a\nb\n");
    // A trailing newline leaves an empty last element, so "a\nb\n" gives three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text(), "b");
    EXPECT_EQ(lines[2].text(), "");
    // Elements are joined with tabs, a nil element becomes empty text, and a non-list converts on
    // its own.
    EXPECT_EQ(ARRAYTOLINE(List{1, "x", Value()}), "1\tx\t");
    EXPECT_EQ(ARRAYTOLINE(List{}), "");
    EXPECT_EQ(ARRAYTOLINE(2.5), "2.5");
    // Rows are joined with newlines, and each nested list is joined with tabs.
    EXPECT_EQ(ARRAYTOMEMO(List{List{1, 2}, List{"a"}, "b"}), "1\t2\na\nb");
    EXPECT_EQ(ARRAYTOMEMO(List{}), "");
}

TEST(TextProcs, CountAndQuote)
{
    // Adjacent separators each count: "a;b;;c" holds three.
    EXPECT_EQ(STRCHARCOUNT("a;b;;c", ';'), 3);
    // A path is quoted only when it contains a space.
    EXPECT_EQ(FILESPACES("/tmp/a b.txt"), "\"/tmp/a b.txt\"");
    EXPECT_EQ(FILESPACES("/tmp/ab.txt"), "/tmp/ab.txt");
}

TEST(Scaling, MulDivRoundsHalfAwayFromZero)
{
    // 3 × 1 / 2 = 1.5 rounds to 2 and -1.5 to -2. Dividing by zero gives -1.
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    // The scale is shared application state, so it is saved and restored around the check.
    const int saved = applicationInfo().scale;
    applicationInfo().scale = 150;
    // At 150, 25 × 150 / 100 = 37.5 gives 38, and 38 × 100 / 150 ≈ 25.3 gives back 25.
    EXPECT_EQ(SCALE(25), 38);
    EXPECT_EQ(DESCALE(38), 25);
    applicationInfo().scale = saved;
}
