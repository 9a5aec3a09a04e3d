// Header and footer cells: line bands, captions spanning columns, single-line titles
// beside list titles, scrolled-out columns and the caption places.
#include "grid/core/HeaderLayout.h"

#include <gtest/gtest.h>

namespace {

HeaderColumn listTitle(std::vector<std::string> lines, int width = 50)
{
    HeaderColumn column;
    column.lines = std::move(lines);
    column.isList = true;
    column.width = width;
    return column;
}

HeaderColumn textTitle(const std::string &text, int width = 50)
{
    HeaderColumn column;
    column.lines = {text};
    column.width = width;
    return column;
}

HeaderLayoutInput band(std::vector<HeaderColumn> columns, int height = 40)
{
    HeaderLayoutInput in;
    in.columns = std::move(columns);
    in.left = 10;
    in.right = 400;
    in.top = 2;
    in.height = height;
    return in;
}

TEST(HeaderLayout, LineBandsShareTheHeightTheFooterLastLineTakesTheRest)
{
    struct Case { int height, lines, line; bool footer; int top, bottom; };
    const Case cases[] = {
        {21, 3, 1, false, 0, 7}, {21, 3, 2, false, 7, 14}, {21, 3, 3, false, 14, 21},
        {21, 2, 1, true, 0, 10}, {21, 2, 2, true, 10, 21},
        {21, 2, 2, false, 10, 20},  // the header's last line keeps its share
        {20, 1, 1, false, 0, 20},
    };
    for (const Case &c : cases) {
        const auto [top, bottom] = headerLineBand(0, c.height, c.lines, c.line, c.footer);
        EXPECT_EQ(top, c.top) << c.height << " " << c.lines << " " << c.line;
        EXPECT_EQ(bottom, c.bottom) << c.height << " " << c.lines << " " << c.line;
    }
}

TEST(HeaderLayout, ACaptionSpansTheColumnsWhoseLineIsEmpty)
{
    HeaderLayoutInput in = band({listTitle({"A", "B"}, 60), listTitle({"", "C"}, 80)});
    HeaderLayout layout = headerLayout(in);
    ASSERT_EQ(layout.lines, 2);
    ASSERT_EQ(layout.cells.size(), 3u);
    const HeaderCell &a = layout.cells[0];
    EXPECT_EQ(a.caption, "A");
    EXPECT_EQ(a.line, 1);
    EXPECT_TRUE(a.span);
    EXPECT_EQ(a.rect, (GridRect{10, 2, 150, 22}));  // over both columns, line 1 only
    EXPECT_EQ(layout.cells[1].caption, "B");
    EXPECT_EQ(layout.cells[1].rect, (GridRect{10, 22, 70, 42}));
    EXPECT_EQ(layout.cells[2].caption, "C");
    EXPECT_EQ(layout.cells[2].rect, (GridRect{70, 22, 150, 42}));
    EXPECT_EQ(layout.rest, (GridRect{150, 2, 402, 42}));

    // With the first column scrolled out, A stays over the second column, centred.
    in.firstCol = 2;
    layout = headerLayout(in);
    ASSERT_EQ(layout.cells.size(), 2u);
    EXPECT_EQ(layout.cells[0].caption, "A");
    EXPECT_FALSE(layout.cells[0].ownText);
    EXPECT_EQ(layout.cells[0].rect, (GridRect{10, 2, 90, 22}));
    EXPECT_EQ(layout.cells[1].caption, "C");
}

TEST(HeaderLayout, ASingleLineTitleFillsTheBandBesideListTitles)
{
    HeaderLayout layout = headerLayout(band({textTitle("Código", 40), listTitle({"Precio", "Venta"}, 70)}));
    ASSERT_EQ(layout.cells.size(), 3u);
    EXPECT_EQ(layout.cells[0].caption, "Código");
    EXPECT_EQ(layout.cells[0].rect, (GridRect{10, 2, 50, 42}));  // the whole band
    EXPECT_EQ(layout.cells[1].rect, (GridRect{50, 2, 120, 22}));
    EXPECT_EQ(layout.cells[2].caption, "Venta");
    EXPECT_EQ(layout.cells[2].line, 2);
    for (const HeaderCell &cell : layout.cells)
        EXPECT_FALSE(cell.line == 2 && cell.column == 1);
}

TEST(HeaderLayout, ACaptionDrawnOnceDoesNotReappearOverALaterSpan)
{
    // Line 2: B under the first column; the plain second column and the third (empty on
    // line 2) make a span that has no caption of its own.
    HeaderLayout layout =
        headerLayout(band({listTitle({"A", "B"}), textTitle("Plano"), listTitle({"C", ""})}));
    int bCount = 0;
    for (const HeaderCell &cell : layout.cells) {
        if (cell.caption == "B")
            ++bCount;
    }
    EXPECT_EQ(bCount, 1);
}

TEST(HeaderLayout, HiddenColumnsTakeNoRoomAndColumnsPastTheRightEdgeAreLeftOut)
{
    HeaderColumn hidden = textTitle("Oculta", 30);
    hidden.visible = false;
    HeaderLayoutInput in = band({textTitle("Uno", 300), hidden, textTitle("Dos", 100), textTitle("Tres", 100)}, 20);
    const HeaderLayout layout = headerLayout(in);
    ASSERT_EQ(layout.cells.size(), 2u);
    EXPECT_EQ(layout.cells[1].rect, (GridRect{310, 2, 410, 22}));
    EXPECT_EQ(layout.rest, GridRect{});  // the last cell reaches past the right edge
}

TEST(HeaderLayout, LineCountIsTheLongestListAtMostEight)
{
    EXPECT_EQ(headerLineCount({textTitle("a")}), 1);
    EXPECT_EQ(headerLineCount({listTitle({})}), 1);
    EXPECT_EQ(headerLineCount({textTitle("a"), listTitle({"1", "2", "3"})}), 3);
    EXPECT_EQ(headerLineCount({listTitle(std::vector<std::string>(10, "x"))}), 8);
}

TEST(HeaderLayout, CaptionPlaces)
{
    struct Case { int left, right, width; CaptionPlace place; int x; };
    const Case cases[] = {
        {100, 200, 30, CaptionPlace::Left, 102},
        {100, 200, 30, CaptionPlace::Centre, 134},           // (100 + 198 - 30) / 2
        {100, 200, 120, CaptionPlace::Centre, 102},          // too wide: from the left + 2
        {100, 200, 96, CaptionPlace::Centre, 102},           // (100 + 198 - 96) / 2 = 101 is too far left
        {100, 200, 30, CaptionPlace::RightOfFooter, 164},    // ends 6 pixels left of the cell's edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(captionX(c.left, c.right, c.width, c.place), c.x) << c.width;
}

}  // namespace
