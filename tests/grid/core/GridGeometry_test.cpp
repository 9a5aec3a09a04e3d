// The grid's geometry: frame and client area, scroll ranges and their clamps, the
// horizontal bar over the scrolled columns, the column walk and the hit tests.
#include "grid/core/GridGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(GridGeometry, FrameWidthByBorderStyle)
{
    // Frame width for each border style from 0 to 8; style 4 is the 2 px frame and style 7 the 1
    // px frame used below.
    const int expected[] = {0, 1, 1, 2, 2, 2, 2, 1, 0};
    for (int style = 0; style <= 8; ++style)
        EXPECT_EQ(frameWidth(style), expected[style]) << "style " << style;
}

TEST(GridGeometry, ClientAreaInsideFrameHeaderAndFooter)
{
    // Style 4 at 300 by 200 with a 20 px header: 300 - 2*2 = 296 across and 200 - 2*2 - 20 = 176
    // down, starting at (2, 22).
    const GridRect sunken = clientArea(300, 200, 4, 20, 0);
    EXPECT_EQ(sunken.width(), 296);
    EXPECT_EQ(sunken.height(), 176);
    EXPECT_EQ(sunken.left, 2);
    EXPECT_EQ(sunken.top, 22);
    // Style 7 (1 px) with a 21 px footer: top 1 + 20 = 21, bottom 200 - 1 - 21 = 178.
    const GridRect footed = clientArea(300, 200, 7, 20, 21);
    EXPECT_EQ(footed, (GridRect{1, 21, 299, 178}));
    // A window too small gives zero height, not a negative one.
    EXPECT_EQ(clientArea(10, 10, 6, 20, 20).height(), 0);
    // 176 / 18 rounds down to 9 rows; the flag takes one more row off.
    EXPECT_EQ(rowCount(176, 18, false), 9);
    EXPECT_EQ(rowCount(176, 18, true), 8);
}

TEST(GridGeometry, ScrollClampsLetTheLowerBoundWin)
{
    // The largest start is 100 - 20 + 1 = 81, so 95 clamps to 81 and -3 clamps to 1.
    EXPECT_EQ(clampScroll(50, ScrollRange{1, 100, 20}), 50);
    EXPECT_EQ(clampScroll(95, ScrollRange{1, 100, 20}), 81);
    EXPECT_EQ(clampScroll(-3, ScrollRange{1, 100, 20}), 1);
    // A page larger than the range.
    EXPECT_EQ(clampScroll(5, ScrollRange{1, 10, 20}), 1);
    // When the page exceeds the range, the upper limit falls below 1 and the lower bound wins. For
    // first rows, 3 rows in 10 lines keep row 1, and 100 rows allow at most 100 - 10 + 1 = 91.
    EXPECT_EQ(clampFirstRow(ViewPos(4), 3, 10), ViewPos(1));
    EXPECT_EQ(clampFirstRow(ViewPos(95), 100, 10), ViewPos(91));
}

TEST(GridGeometry, WheelAndVerticalCodes)
{
    // Zero and positive wheel deltas scroll up and any negative one scrolls down, whatever its
    // size; the flag turns lines into pages.
    EXPECT_EQ(wheelScrollCode(0, false), ScrollCode::LineUp);
    EXPECT_EQ(wheelScrollCode(-1, false), ScrollCode::LineDown);
    EXPECT_EQ(wheelScrollCode(-7200, false), ScrollCode::LineDown);
    EXPECT_EQ(wheelScrollCode(-1, true), ScrollCode::PageDown);
    EXPECT_EQ(wheelScrollCode(120, true), ScrollCode::PageUp);
    // A page down from 10 with a 20-row page gives 30, thumb tracking takes the thumb's value, and
    // EndScroll keeps the current 10.
    EXPECT_EQ(verticalScrollTarget(ScrollCode::PageDown, 10, 20, 0), 30);
    EXPECT_EQ(verticalScrollTarget(ScrollCode::ThumbTrack, 10, 20, 44), 44);
    EXPECT_EQ(verticalScrollTarget(ScrollCode::EndScroll, 10, 20, 44), 10);
}

TEST(GridGeometry, ScrolledToTheEndTheLastColumnsFillTheRoom)
{
    const ColumnExtents columns{{40, true}, {60, true}, {80, true}};
    // The 180 px of columns do not fit in 150, so asking for column 3 stops at column 2. Columns 2
    // and 3 take 140 px, and starting later would leave room empty. The position is 1 + 40, for
    // the one column before it.
    const HorizontalBar bar = horizontalBar(columns, 0, 3, 150, 0);
    EXPECT_EQ(bar.firstCol, 2);
    EXPECT_EQ(bar.range, (ScrollRange{1, 190, 150}));
    EXPECT_EQ(bar.position, 41);
    EXPECT_TRUE(bar.needed);

    const HorizontalBar start = horizontalBar(columns, 0, 1, 150, 0);
    EXPECT_EQ(start.firstCol, 1);
    EXPECT_EQ(start.position, 1);

    // At 400 px everything fits: no bar, first column 1, and a range whose maximum equals the
    // page.
    const HorizontalBar roomy = horizontalBar(columns, 0, 3, 400, 0);
    EXPECT_EQ(roomy.firstCol, 1);
    EXPECT_FALSE(roomy.needed);
    EXPECT_EQ(roomy.range, (ScrollRange{1, 400, 400}));
}

TEST(GridGeometry, HorizontalScrollMovesByVisibleColumnsAndSnaps)
{
    const ColumnExtents columns{{30, true}, {40, true}, {50, false}, {60, true}, {70, true}};
    // One fixed column; scrolled columns are 2..5 (places 1..4), the third invisible.
    HorizontalScroll right = horizontalScroll(ScrollCode::LineDown, columns, 1, 1, 1, 0);
    EXPECT_EQ(right.firstCol, 2);
    EXPECT_EQ(right.position, 41);
    right = horizontalScroll(ScrollCode::LineDown, columns, 1, 2, 41, 0);
    EXPECT_EQ(right.firstCol, 4);  // past the invisible column
    EXPECT_EQ(right.position, 101);
    const HorizontalScroll left = horizontalScroll(ScrollCode::LineUp, columns, 1, 4, 101, 0);
    EXPECT_EQ(left.firstCol, 3);
    EXPECT_EQ(left.position, 41);
    // The thumb snaps to the column whose middle lies beyond the position.
    EXPECT_EQ(horizontalScroll(ScrollCode::ThumbTrack, columns, 1, 1, 1, 15).firstCol, 1);
    EXPECT_EQ(horizontalScroll(ScrollCode::ThumbTrack, columns, 1, 1, 1, 25).firstCol, 3);  // not the invisible one
    const HorizontalScroll snapped = horizontalScroll(ScrollCode::ThumbPosition, columns, 1, 1, 1, 90);
    EXPECT_EQ(snapped.firstCol, 4);
    EXPECT_EQ(snapped.position, 101);
    EXPECT_EQ(horizontalScroll(ScrollCode::ThumbTrack, columns, 1, 1, 1, 999).firstCol, 4);
}

TEST(GridGeometry, ColumnWalkWithFixedAndScrolledOutColumns)
{
    const ColumnExtents columns{{30, true}, {40, true}, {50, true}, {60, true}};
    // With margin 10, one fixed column and first scrolled column 2, the fixed 30 px column sits at
    // 10. The next on-screen column starts at 10 + 30 = 40, then 40 + 50 = 90; column 2 is
    // scrolled out and placed left of 0.
    const auto places = columnPlaces(columns, 1, 2, 10);
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].x, 10);   // fixed
    EXPECT_EQ(places[1].x, -40);  // scrolled out
    EXPECT_EQ(places[2].x, 40);
    EXPECT_EQ(places[3].x, 90);
    EXPECT_TRUE(isScrolledOut(2, 1, 2));
    EXPECT_FALSE(isScrolledOut(3, 1, 2));
}

TEST(GridGeometry, HitTestsOnBothSidesOfEveryColumnEdge)
{
    const ColumnExtents columns{{30, true}, {40, true}, {50, true}, {25, false}, {60, true}};
    // Margin 10, one fixed column, scrolled from the third: 1 at 10..40, 3 at 40..90,
    // 5 at 90..150; 2 is scrolled out, 4 invisible.
    const HitLayout layout{10, 400, false, 16};
    struct Case { int x; int column; };
    // Anything left of the margin's end at 10 answers 0, and anything past the last visible
    // column's end at 150 answers -1.
    const Case cases[] = {{-20, 0}, {-1, 0}, {0, 0}, {9, 0}, {10, 1}, {39, 1}, {40, 3},
                          {89, 3}, {90, 5}, {149, 5}, {150, -1}, {399, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(pixel2Col(c.x, columns, 1, 2, layout, false).column, c.column) << "x " << c.x;

    struct Edge { int x; int sizing; };
    // The sizing zone reaches 4 px each side of an edge: 36..44 around 40, 86..94 around 90 and
    // 146..154 around 150. It names the column left of the edge, and 35, 45 and 155 size nothing.
    const Edge edges[] = {{35, 0}, {36, 1}, {44, 1}, {45, 0}, {86, 3}, {94, 3}, {146, 5}, {154, 5}, {155, 0}};
    for (const Edge &e : edges)
        EXPECT_EQ(pixel2Col(e.x, columns, 1, 2, layout, true).sizingColumn, e.sizing) << "x " << e.x;
    // Without the sizing flag no sizing column is reported, even right on an edge.
    EXPECT_EQ(pixel2Col(40, columns, 1, 2, layout, false).sizingColumn, 0);

    const HitLayout withButton{10, 400, true, 16};
    // With the option button, x 398 answers -2 while 397 still answers -1.
    EXPECT_EQ(pixel2Col(397, columns, 1, 2, withButton, false).column, -1);
    EXPECT_EQ(pixel2Col(398, columns, 1, 2, withButton, false).column, -2);

    // Rows are 18 px from first row 5, so y 35 is in row 6. With the flag, one 18 px line comes
    // off first, so 36 is row 6 too.
    EXPECT_EQ(pixel2Row(0, 18, ViewPos(5), false), ViewPos(5));
    EXPECT_EQ(pixel2Row(35, 18, ViewPos(5), false), ViewPos(6));
    EXPECT_EQ(pixel2Row(36, 18, ViewPos(5), true), ViewPos(6));
}

TEST(GridGeometry, CellSelectionKeepsTheColumnOnScreen)
{
    const ColumnExtents columns{{100, true}, {100, true}, {0, true}, {100, false}, {100, true}};
    // Asking for column 3 lands on 5, past the zero-width column 3 and the invisible column 4.
    EXPECT_EQ(keepColumnOnScreen(columns, 0, 1, 3, 250).col, 5);  // past zero-width and invisible
    // A column past the end gives the last usable one, 5, with first column 2. From column 2 the
    // widths are 100 + 0 + 100 = 200, which fits 250; starting at column 1 would need 300.
    const ColumnOnScreen last = keepColumnOnScreen(columns, 0, 1, 9, 250);
    EXPECT_EQ(last.col, 5);
    EXPECT_EQ(last.firstCol, 2);
    // A column before the first scrolled one moves the first column back to it.
    EXPECT_EQ(keepColumnOnScreen(columns, 0, 3, 1, 250).firstCol, 1);
    // Neighbours skip zero-width and invisible columns; 0 means there is none.
    EXPECT_EQ(neighbourColumn(columns, 5, -1), 2);
    EXPECT_EQ(neighbourColumn(columns, 5, 1), 0);
}

TEST(GridGeometry, FillAndFitWidths)
{
    const ColumnExtents columns{{40, true}, {60, true}, {500, false}};
    // Column 2 widens to fill 200 less the margin 10 and column 1's 40, giving 150; the invisible
    // column does not count. At 90 the fill would be 40, so the width stays 60.
    EXPECT_EQ(filledColumnWidth(columns, 2, 200, 10), 150);
    EXPECT_EQ(filledColumnWidth(columns, 2, 90, 10), 60);  // never narrowed
    const auto width = [](const std::string &text) { return int(text.size()) * 7; };
    // A fitted width is the widest text plus 6: 3 * 7 + 6 = 27, and 6 when there are no texts.
    EXPECT_EQ(fittedWidth({}, width), 6);
    EXPECT_EQ(fittedWidth({"", "abc", "a"}, width), 27);
}

}  // namespace
