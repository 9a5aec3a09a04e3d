/*
 * Runs table-driven checks of how a version line is parsed and of when a newer price list is
 * offered to the user.
 */
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "maintenance/PriceListInfo.h"

#include <gtest/gtest.h>

TEST(VersionLine, ReadsVersionAndDate)
{
    // The version is the last dotted component: 1.13 gives 13 and 2.7.40 gives 40. An impossible
    // date still gives a valid line with an empty Date, but a lower-case tag, a leading space or
    // 250 padding spaces are rejected.
    const struct
    {
        std::string line;
        bool valid;
        double version;
        Date date;
    } cases[] = {
        {"[VERSION] Version 1.13 (14/12/2026)", true, 13, makeDate(2026, 12, 14)},
        {"[VERSION] Versión: Version   2.7.40   (01/02/2027) notas"_ansi, true, 40, makeDate(2027, 2, 1)},
        {"[VERSION] Version 25 (31/01/2026)", true, 25, makeDate(2026, 1, 31)},
        {"[VERSION] Version 1.9", true, 9, Date{}},
        {"[VERSION] Version 1.13 (32/13/2026)", true, 13, Date{}},
        {"[version] Version 1.13 (14/12/2026)", false, 0, Date{}},
        {" [VERSION] Version 1.13 (14/12/2026)", false, 0, Date{}},
        {"[VERSION] 1.13 (14/12/2026)", false, 0, Date{}},
        {"", false, 0, Date{}},
        {"[VERSION]" + std::string(250, ' ') + "Version 1.13 (14/12/2026)", false, 0, Date{}},
    };
    for (const auto &c : cases) {
        const auto info = parseVersionLine(c.line);
        // ASSERT ends the test at the first mismatch, so info is dereferenced below only when a
        // value was expected.
        ASSERT_EQ(info.has_value(), c.valid) << c.line;
        if (!info)
            continue;
        EXPECT_EQ(info->version, c.version) << c.line;
        EXPECT_EQ(info->date, c.date) << c.line;
    }
}

TEST(PriceListOffer, NewerUndatedAndUnmarkedVersionsAreOffered)
{
    // With current version 12, a list is offered only when its version is higher and it is dated
    // no later than this login day. A mark starting with "no" in any case refuses the offer, while
    // "N" alone or "SI" does not.
    const Date login = makeDate(2026, 12, 14);
    const struct
    {
        double version;
        Date date;
        std::string mark;
        bool offered;
    } cases[] = {
        {12, login, "", false},
        {13, login, "", true},
        {13, makeDate(2026, 12, 13), "", true},
        {13, makeDate(2026, 12, 15), "", false},
        {13, login, "NO", false},
        {13, login, "no quiero", false},
        {13, login, "No", false},
        {13, login, "N", true},
        {13, login, "SI", true},
        {11, login, "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(priceListOffered({c.version, c.date}, 12, login, c.mark), c.offered)
            << c.version << " " << DTOC(c.date) << " '" << c.mark << "'";

    // An empty login date means a dated list is never offered.
    EXPECT_FALSE(priceListOffered({13, login}, 12, Date{}, "")) << "no login yet: nothing dated is offered";
    // A whole-number version is keyed without decimals.
    EXPECT_EQ(versionKey(13), "13");
}
