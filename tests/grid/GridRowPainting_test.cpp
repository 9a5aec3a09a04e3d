// Pixels of the painted rows: margin glyphs, the selection looks focused and not, the
// current row's taller line, the line event's flags, grid lines, group rows, the empty
// area and the band of the row being edited.
#include "GridPaintingFixture.h"
#include "kit/Colour.h"

#include <gtest/gtest.h>

namespace {

// Colours are kept as integers from rgbColour and turned into QColor with toQColor where pixels
// are compared.
constexpr int red = rgbColour(255, 0, 0);
constexpr int green = rgbColour(0, 255, 0);
constexpr int yellow = rgbColour(255, 255, 0);

void fillGrid(PaintedGrid &painted, int rows, int current)
{
    addSampleColumns(*painted.grid);
    painted.grid->SetData(sampleRows(rows));
    painted.grid->Create();
    painted.grid->GoTo(DataIndex(current));
}

int lineTop(const PaintedGrid &painted, long line)
{
    return painted.client().top() + int(line) * painted.grid->nRowHeight;
}

TEST(GridRowPainting, MarginGlyphsOfTheCurrentAndTheNewRow)
{
    // Points are offsets from the glyph's top-left corner. Those in black must be black, and those
    // in clear must not be.
    struct Case { bool newRow; std::vector<QPoint> black; std::vector<QPoint> clear; };
    const Case cases[] = {
        {false, {{2, 0}, {2, 6}, {5, 3}, {3, 2}}, {{6, 3}, {1, 3}, {3, 0}}},   // triangle pointing right
        {true, {{1, 3}, {6, 3}, {2, 1}, {5, 5}, {3, 2}}, {{0, 3}, {2, 2}, {7, 3}}},  // asterisk
    };
    for (const Case &c : cases) {
        PaintedGrid painted;
        TEditBrowse &grid = *painted.grid;
        grid.nMarginWidth = 16;
        fillGrid(painted, 5, 3);
        if (c.newRow) {  // a row being appended after the last one
            // An append is set up by hand: the view grows by one line past the data, and both the
            // current and the edited row point at that extra line.
            grid.nNewRecord = GridModel::newAppend;
            grid.nLenView += 1;
            grid.FnRow = ViewPos(grid.nLenView);
            grid.FnEditRow = grid.FnRow;
        }
        ASSERT_TRUE(painted.show());
        const QImage image = painted.image();
        const int rowsLeft = painted.client().left() + 16;
        const int top = lineTop(painted, grid.FnRow - grid.nFirstRow);
        // The glyph starts 11 pixels left of the rows, inside the 16-pixel margin. Its top centres
        // 8 pixels in an 18-pixel line: for a top of 40, (40 + 40 + 10) / 2 = 45.
        const QPoint origin(rowsLeft - 11, (top + top + 18 - 8) / 2);
        for (const QPoint &p : c.black)
            EXPECT_EQ(image.pixelColor(origin + p), QColor(Qt::black)) << c.newRow << " " << p.x() << "," << p.y();
        for (const QPoint &p : c.clear)
            EXPECT_NE(image.pixelColor(origin + p), QColor(Qt::black)) << c.newRow << " " << p.x() << "," << p.y();
    }
}

TEST(GridRowPainting, SelectionLooksFollowTheFocus)
{
    struct Case { int style; bool focused; QColor outline, fill; };
    // Each selection style has fixed outline and fill colours, one pair focused and one not. None
    // of them is read from the desktop.
    const Case cases[] = {
        {GridModel::msOFFICE2007, true, QColor(125, 162, 206), QColor(219, 234, 253)},
        {GridModel::msOFFICE2007, false, QColor(217, 217, 217), QColor(240, 240, 240)},
        {GridModel::msOFFICEXP, true, QColor(49, 106, 197), QColor(193, 210, 238)},
        {GridModel::msOFFICEXP, false, QColor(172, 168, 153), QColor(239, 237, 222)},
    };
    for (const Case &c : cases) {
        PaintedGrid painted;
        TEditBrowse &grid = *painted.grid;
        grid.nSelStyle = c.style;
        fillGrid(painted, 20, 2);
        ASSERT_TRUE(painted.show(c.focused));
        const QImage image = painted.image();
        const int left = painted.client().left();
        const int top = lineTop(painted, 1), bottom = top + 18;
        if (c.style == GridModel::msOFFICE2007) {
            // The rounded box: outline at its left edge, then the fill, then the gradient.
            const int mid = top + 9;
            EXPECT_EQ(image.pixelColor(left, mid), c.outline) << c.focused;
            EXPECT_EQ(image.pixelColor(left + 1, mid), c.fill) << c.focused;
            const QColor gradientTop = c.focused ? QColor(220, 235, 252) : QColor(248, 248, 248);
            const QColor gradientBottom = c.focused ? QColor(193, 219, 252) : QColor(229, 229, 229);
            EXPECT_TRUE(near(image.pixelColor(left + 3, top + 2), gradientTop)) << image.pixelColor(left + 3, top + 2).name().toStdString();
            EXPECT_TRUE(near(image.pixelColor(left + 3, bottom - 3), gradientBottom)) << image.pixelColor(left + 3, bottom - 3).name().toStdString();
            // It ends at the last column's last pixel column, not at the client's edge.
            EXPECT_EQ(image.pixelColor(left + 180 - 2, mid), c.outline);
            // Five pixels past the columns' 180 pixels (50 + 60 + 70), the fill is gone.
            EXPECT_NE(image.pixelColor(left + 180 + 5, mid), c.fill);
        } else {
            // The rectangle across the line: outline above and below, the fill between.
            const int x = painted.client().right() - 5;  // right of the columns
            // The outline lies on the line's first and last pixel rows, and top + 5 lies in the
            // fill between them.
            EXPECT_EQ(image.pixelColor(x, top), c.outline) << c.focused;
            EXPECT_EQ(image.pixelColor(x, bottom - 1), c.outline) << c.focused;
            EXPECT_EQ(image.pixelColor(x, top + 5), c.fill) << c.focused;
        }
    }
}

TEST(GridRowPainting, TheCurrentLineIsSelectionHeightRowsHighAndTheRowsBelowMoveDown)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    grid.nSelStyle = GridModel::msDEFAULT;
    // The focused selection is red and data row 3 is green from the line event, so the two areas
    // can be told apart by colour.
    grid.nClrSelFocusPane = red;
    grid.nSelectionHeight = 3;
    grid.OnDrawLine = [](XEditBrowse &, LineDrawing &line) {
        if (line.nRow == DataIndex(3))
            line.nClrPane = green;
        return Value();
    };
    fillGrid(painted, 20, 2);
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const int x = painted.client().right() - 5;
    const int top = lineTop(painted, 1);
    EXPECT_NE(image.pixelColor(x, top - 1), toQColor(red));
    EXPECT_EQ(image.pixelColor(x, top), toQColor(red));
    EXPECT_EQ(image.pixelColor(x, top + 53), toQColor(red));
    EXPECT_EQ(image.pixelColor(x, top + 54), toQColor(green));
    EXPECT_EQ(image.pixelColor(x, top + 54 + 17), toQColor(green));
    EXPECT_NE(image.pixelColor(x, top + 54 + 18), toQColor(green));
}

TEST(GridRowPainting, LineEventFlagsChooseBackgroundOrContents)
{
    struct Case { Value answer; bool pane, text; };
    // The line event's answers: 1 paints only the background, 2 only the contents, false neither,
    // and an empty answer both.
    const Case cases[] = {{Value(1), true, false}, {Value(2), false, true}, {Value(false), false, false},
                          {Value(), true, true}};
    for (const Case &c : cases) {
        PaintedGrid painted;
        TEditBrowse &grid = *painted.grid;
        int called = 0;
        grid.OnDrawLine = [&c](XEditBrowse &, LineDrawing &line) {
            // Only data row 4 is changed; every other row gets an empty answer and paints as
            // usual.
            if (line.nRow != DataIndex(4))
                return Value();
            line.nClrPane = green;
            return c.answer;
        };
        fillGrid(painted, 20, 1);
        grid.aColumns[1]->OnDrawCell = [&called](XEditBrwCol &, CellDrawing &) {
            ++called;
            return Value();
        };
        ASSERT_TRUE(painted.show());
        // The count is reset after show, so it counts only the cell-event calls made while image()
        // grabs a fresh painting.
        called = 0;
        const QImage image = painted.image();
        const int top = lineTop(painted, 3);
        const QRect nameCell(painted.client().left() + 50, top, 59, 18);
        // The background check looks right of the columns at mid line for the event's green; the
        // contents check looks for any ink in the name cell.
        EXPECT_EQ(image.pixelColor(painted.client().right() - 5, top + 9) == toQColor(green), c.pane)
            << c.answer.typeLetter();
        EXPECT_EQ(!inkBox(image, nameCell).isEmpty(), c.text) << c.answer.typeLetter();
        EXPECT_GT(called, 0);
    }
}

TEST(GridRowPainting, ColumnLinesSeparateTheDrawnColumns)
{
    // Each case sets the fixed columns and the first scrolled column, with x offsets where the
    // grid-line colour must and must not appear. Lines sit on a column's last pixel: 49 = 50 - 1
    // and 109 = 50 + 60 - 1.
    struct Case { int fixed, firstCol; std::vector<int> lines, noLines; };
    // Column widths 50, 60, 70; x of a line counted from the rows' left edge.
    const Case cases[] = {
        {0, 1, {49, 109}, {179, 0}},
        {1, 1, {109}, {49, 179}},
        {1, 2, {49}, {119, 179}},  // column 2 scrolled out: a line between columns 1 and 3
    };
    for (const Case &c : cases) {
        PaintedGrid painted;
        TEditBrowse &grid = *painted.grid;
        fillGrid(painted, 20, 10);
        ASSERT_TRUE(painted.show());
        // Set after the window's layout, which scrolls columns that fit back to the first.
        grid.nFixedColumns = c.fixed;
        grid.nFirstCol = c.firstCol;
        const QImage image = painted.image();
        // The grid lines are compared with the desktop's button shadow colour.
        const QColor pen = toQColor(systemColour(SystemColour::ButtonShadow));
        const int left = painted.client().left(), y = lineTop(painted, 0) + 2;
        for (int x : c.lines)
            EXPECT_EQ(image.pixelColor(left + x, y), pen) << c.fixed << c.firstCol << " at " << x;
        for (int x : c.noLines)
            EXPECT_NE(image.pixelColor(left + x, y), pen) << c.fixed << c.firstCol << " at " << x;
    }
}

TEST(GridRowPainting, ScrolledBoxStartsLeftOfTheRowsAndEndsAtTheLastColumn)
{
    PaintedGrid painted(220);
    TEditBrowse &grid = *painted.grid;
    grid.nSelStyle = GridModel::msOFFICE2007;
    fillGrid(painted, 20, 2);
    ASSERT_TRUE(painted.show());
    // The grid scrolls to the second column after show, since the window's layout would scroll
    // columns that fit back to the first.
    grid.nFirstCol = 2;
    const QImage image = painted.image();
    const int left = painted.client().left(), mid = lineTop(painted, 1) + 9;
    // The box starts 2 pixels left: the outline and the fill lie off the rows.
    EXPECT_NE(image.pixelColor(left, mid), QColor(125, 162, 206));
    // The rows' left edge shows the box's interior instead of its outline. Its blue channel is
    // 252, the value both focused gradient colours share.
    EXPECT_EQ(image.pixelColor(left, mid).blue(), 252);
    // Columns 2 and 3 are drawn: 130 pixels.
    EXPECT_EQ(image.pixelColor(left + 130 - 2, mid), QColor(125, 162, 206));
}

TEST(GridRowPainting, GroupRowsAreUnderlinedOnLevelsZeroAndOne)
{
    struct Case { char level; bool underline; };
    // Row 3 of six becomes a text whose first character is the level, followed by Totals.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        PaintedGrid painted;
        TEditBrowse &grid = *painted.grid;
        addSampleColumns(grid);
        auto rows = sampleRows(6);
        std::string group(1, c.level);
        group += "Totals";
        (*rows)[2] = Value(group);
        grid.SetData(rows);
        grid.Create();
        grid.GoTo(DataIndex(6));
        ASSERT_TRUE(painted.show());
        const QImage image = painted.image();
        const int left = painted.client().left(), top = lineTop(painted, 2);
        // A strongly blue pixel 3 rows above the line's bottom near the left edge marks the
        // underline. Levels 0 and 1 must have it and level 2 must not.
        const QColor start = image.pixelColor(left + 1, top + 18 - 3);
        EXPECT_EQ(start.blue() > 200 && start.red() < 60, c.underline) << int(c.level);
        // The word alone, in bold; the control character shows nothing.
        const QRect ink = inkBox(image, QRect(left, top, 200, 15));
        // The text's ink must begin 4 to 6 pixels from the rows' left edge.
        EXPECT_GE(ink.left(), left + 4);
        EXPECT_LE(ink.left(), left + 6);
    }
}

TEST(GridRowPainting, AnEmptyGridShowsTheMarginColumnLinesAndColumnColours)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    grid.nMarginWidth = 14;
    addSampleColumns(grid);
    // The second column, at offsets 50 to 109, gets a yellow background, so the empty area below
    // the rows can show column colours.
    grid.aColumns[1]->nClrPane = yellow;
    grid.SetData(std::make_shared<List>());
    grid.Create();
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const int rowsLeft = painted.client().left() + 14, bottom = painted.client().bottom();
    // With no rows, the first column's line at offset 49 still reaches the bottom of the client
    // area.
    EXPECT_EQ(image.pixelColor(rowsLeft + 49, bottom - 2), toQColor(systemColour(SystemColour::ButtonShadow)));
    EXPECT_EQ(image.pixelColor(rowsLeft + 80, bottom - 2), toQColor(yellow));
    EXPECT_EQ(image.pixelColor(rowsLeft + 80, painted.client().top()), toQColor(yellow));
    // Offset 20 lies in the first column, which has no yellow. The last check, at client left + 7,
    // lies in the 14-pixel margin, which is not painted in the grid's background colour.
    EXPECT_NE(image.pixelColor(rowsLeft + 20, bottom - 2), toQColor(yellow));
    EXPECT_NE(image.pixelColor(painted.client().left() + 7, bottom - 2), toQColor(grid.nClrPane));
}

TEST(GridRowPainting, TheRowBeingEditedShowsTheWindowColourUnderItsEditors)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    grid.nSelStyle = GridModel::msDEFAULT;
    grid.nClrSelFocusPane = red;
    fillGrid(painted, 20, 3);
    // Only the current row is marked as edited, without opening editors; the painting alone shows
    // the difference.
    grid.FnEditRow = grid.FnRow;
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const int x = painted.client().right() - 5, top = lineTop(painted, 2);
    // The edited line keeps the red selection on its first and last pixel rows, 0 and 17, with the
    // window colour on rows 1 to 16 between them.
    EXPECT_EQ(image.pixelColor(x, top), toQColor(red));
    EXPECT_EQ(image.pixelColor(x, top + 1), toQColor(systemColour(SystemColour::Window)));
    EXPECT_EQ(image.pixelColor(x, top + 16), toQColor(systemColour(SystemColour::Window)));
    EXPECT_EQ(image.pixelColor(x, top + 17), toQColor(red));
}

}  // namespace
