// The text of an array cell: by type for an empty picture or a Y template, otherwise
// through the picture.
#include "common/Transform.h"
#include "grid/core/CellDisplayText.h"

#include <gtest/gtest.h>

namespace {

TEST(CellDisplayText, PictureTemplates)
{
    struct Case { const char *picture, *shape; };
    const Case cases[] = {{"", ""}, {"999", "999"}, {"@E 9,999.99", "9,999.99"}, {"@R", ""}, {"@R Y", "Y"}};
    for (const Case &c : cases)
        EXPECT_EQ(pictureTemplate(c.picture), c.shape) << c.picture;
}

TEST(CellDisplayText, LogicalsNumbersAndNone)
{
    struct Case { Value value; const char *picture; std::string text; };
    const Case cases[] = {
        {Value(true), "", ".T."},
        {Value(false), "Y", ".F."},
        {Value(true), "@R Y", ".T."},
        {Value(true), "@R", Transform(Value(true), "@R")},  // a function part alone: the picture formats it
        {Value(12.5), "@E 99.99", "12,50"},
        {Value(), "999", ""},
        {Value("Texto"), "", "Texto"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellDisplayText(c.value, c.picture), c.text) << c.picture;
    // A number without a picture keeps the leading blanks of its default width.
    const std::string number = cellDisplayText(Value(42), "");
    EXPECT_EQ(number, displayText(Value(42)));
    EXPECT_EQ(number.front(), ' ');
    EXPECT_EQ(number.back(), '2');
}

}  // namespace
