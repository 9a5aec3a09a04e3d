#include "common/Dates.h"
#include "common/DocumentNumbering.h"

#include <gtest/gtest.h>

namespace {
std::string thisYear(int digits)
{
    const std::string date = DTOS(today());
    return digits == 4 ? date.substr(0, 4) : date.substr(2, 2);
}
}

TEST(DocumentNumbering, PeriodOfANumberWrittenWithItsTemplate)
{
    const struct { const char *number, *pattern; Value shop; const char *expected; } cases[] = {
        {"24/000123", "", {}, "24"},                 // default template
        {"FA-2024-0012", "FA-YYYY-####", {}, "2024"},
        {"FB-2024-0012", "FA-YYYY-####", {}, ""},    // literal text differs
        {"0012/24", "####/YY", {}, "24"},
        {"03-24-0012", "@@-YY-####", Value("3"), "24"},
        {"04-24-0012", "@@-YY-####", Value("3"), ""},  // another shop
        {"24/00012", "", {}, ""},                    // not as long as the template
        {"\\YY-0012", "\\YY-####", {}, ""},          // an escaped year mark is text
        {"000123", "######", {}, ""},                // no year in the template
    };
    for (const auto &c : cases)
        EXPECT_EQ(PERDOC(c.number, c.pattern, c.shop), c.expected) << c.number << " " << c.pattern;
}

TEST(DocumentNumbering, TemplateFilledWithTodaysYearShopAndNumber)
{
    EXPECT_EQ(DOCPLANTILLA("", {}, 15), thisYear(2) + "/000015");
    EXPECT_EQ(DOCPLANTILLA("FA@@-YYYY-####", Value("3"), 7), "FA03-" + thisYear(4) + "-0007");
    EXPECT_EQ(DOCPLANTILLA("FA@@-YY-####"), "FA  -" + thisYear(2) + "-    ");
}

TEST(DocumentNumbering, ShortTypedNumbersExpanded)
{
    const struct { const char *typed, *pattern; bool blank; std::string expected; } cases[] = {
        {"15", "", false, thisYear(2) + "/000015"},  // year taken from today
        {"23/15", "", false, "23/000015"},            // typed in the template's order
        {"15/7", "####/YYYY", false, "0015/2007"},    // a short year completed with the century
        {"15/2019", "####/YYYY", false, "0015/2019"},
        {"/23", "####/YY", true, "    /23"},
        {"\"A-1\"", "", false, "A-1"},               // quoted: taken as it stands
        {"1234567", "####/YY", false, "1234567"},     // number longer than its run
        {"1a", "", false, "1a"},                      // not digits
        {"24/000015", "", false, "24/000015"},        // already whole
        {"", "", false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NUMDOC(c.typed, c.pattern, c.blank), c.expected) << c.typed << " " << c.pattern;
}

TEST(DocumentNumbering, NextNumber)
{
    EXPECT_EQ(NEXTNUMDOC("24/000123", ""), "24/000124");
    EXPECT_EQ(NEXTNUMDOC("FA-0099-24", "FA-####-YY"), "FA-0100-24");
    EXPECT_EQ(NEXTNUMDOC("24/00A123", ""), "24/00A123");
    EXPECT_EQ(NEXTNUMDOC("24/1", ""), "24/1");
}
