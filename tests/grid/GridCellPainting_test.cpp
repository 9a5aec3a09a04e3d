// Pixels of painted cells: the column's background and the cell event's colour against
// the current row's selection, a cell the event drew itself, a right-aligned image with
// the event's text, and memo text run together or kept on its lines.
#include "GridPaintingFixture.h"
#include "forms/TImageList.h"
#include "grid/GridCellPainter.h"
#include "kit/Colour.h"

#include <gtest/gtest.h>

namespace {

constexpr int red = rgbColour(255, 0, 0);
constexpr int yellow = rgbColour(255, 255, 0);
constexpr int cyan = rgbColour(0, 255, 255);

int lineTop(const PaintedGrid &painted, long line)
{
    return painted.client().top() + int(line) * painted.grid->nRowHeight;
}

TEST(GridCellPainting, ColumnAndEventBackgroundsGiveWayToTheLineSelection)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    grid.nSelStyle = GridModel::msDEFAULT;
    grid.nClrSelFocusPane = red;
    addSampleColumns(grid);
    grid.aColumns[1]->nClrPane = yellow;
    grid.aColumns[2]->OnDrawCell = [](XEditBrwCol &, CellDrawing &cell) {
        if (cell.nRow == DataIndex(4))
            cell.nClrPane = cyan;
        if (cell.nRow == DataIndex(5))
            return Value(false);  // drew it itself: nothing more
        return Value();
    };
    grid.SetData(sampleRows(10));
    grid.Create();
    grid.GoTo(DataIndex(2));
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const int left = painted.client().left();
    struct Probe { long line; int x; int colour; };
    const Probe probes[] = {
        {0, 100, yellow},                 // a column's own colour
        {1, 100, red},                    // the current row shows the selection instead
        {3, 175, cyan},                   // the event's colour
        {4, 175, grid.nClrPane},          // the event drew the cell: the line's background
    };
    for (const Probe &p : probes)
        EXPECT_EQ(image.pixelColor(left + p.x, lineTop(painted, p.line) + 9), toQColor(p.colour)) << p.line;
    EXPECT_TRUE(inkBox(image, QRect(left + 111, lineTop(painted, 4), 68, 17)).isEmpty());
    EXPECT_FALSE(inkBox(image, QRect(left + 111, lineTop(painted, 5), 68, 17)).isEmpty());
}

TEST(GridCellPainting, RightAlignedImageWithTheEventsTextBesideIt)
{
    PaintedGrid painted;
    TEditBrowse &grid = *painted.grid;
    QPixmap square(16, 16);
    square.fill(QColor(255, 0, 255));
    TImageList images(16, 16);
    images.Add("cuadro", square);
    grid.SetImageList(&images);
    grid.AddCol(Value(1), "", Value("Nombre"), 80);
    auto image = grid.AddCol(Value(2), "", Value("Estado"), 100, XEditBrwCol::taRIGHT, -1, true);
    image->OnDrawCell = [](XEditBrwCol &, CellDrawing &cell) {
        cell.cText = "Ok";
        return Value();
    };
    auto rows = std::make_shared<List>();
    for (int i = 0; i < 4; ++i)
        rows->emplace_back(List{Value("fila"), Value(1)});
    grid.SetData(rows);
    grid.Create();
    grid.GoTo(DataIndex(4));
    ASSERT_TRUE(painted.show());
    const QImage picture = painted.image();
    const int cellRight = painted.client().left() + 80 - 1 + 100;  // where the column's grid line falls
    const int top = lineTop(painted, 0);
    const QColor magenta(255, 0, 255);
    EXPECT_EQ(picture.pixelColor(cellRight - 3, top + 9), magenta);
    EXPECT_NE(picture.pixelColor(cellRight - 2, top + 9), magenta);
    EXPECT_EQ(picture.pixelColor(cellRight - 18, top + 9), magenta);
    EXPECT_NE(picture.pixelColor(cellRight - 19, top + 9), magenta);
    const QRect text = inkBox(picture, QRect(cellRight - 99, top, 80, 17));
    ASSERT_FALSE(text.isEmpty());
    const int imageLeft = cellRight - 18;
    EXPECT_LE(text.right(), imageLeft - 7);  // the text ends 6 pixels left of the image
    EXPECT_GE(text.right(), imageLeft - 9);
}

TEST(GridCellPainting, MemoTextRunsTogetherWithMemoLinesOrKeepsItsLines)
{
    struct Case { int memoLines; int lines; };
    for (const Case c : {Case{6, 1}, Case{0, 3}}) {
        PaintedGrid painted(400, 300);
        TEditBrowse &grid = *painted.grid;
        grid.nRowHeight = 80;
        auto memo = grid.AddCol(Value(1), "", Value("Notas"), 300);
        memo->lMemo = true;
        memo->nMemoLines = c.memoLines;
        memo->nVAlignment = XEditBrwCol::vaTOP;
        grid.SetData(std::make_shared<List>(List{Value(List{Value("uno\r\ndos\r\ntres")}), Value(List{Value("x")})}));
        grid.Create();
        grid.GoTo(DataIndex(2));
        ASSERT_TRUE(painted.show());
        const QImage image = painted.image();
        EXPECT_EQ(inkLines(image, QRect(painted.client().left() + 1, lineTop(painted, 0), 250, 78)), c.lines)
            << c.memoLines;
    }
}

TEST(GridCellPainting, ALongMemoShowsWholeLinesEndingInAnEllipsis)
{
    PaintedGrid painted(400, 300);
    TEditBrowse &grid = *painted.grid;
    grid.nRowHeight = 40;
    auto memo = grid.AddCol(Value(1), "", Value("Notas"), 200);
    memo->lMemo = true;
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "palabra ";
    grid.SetData(std::make_shared<List>(List{Value(List{Value(words)}), Value(List{Value("x")})}));
    grid.Create();
    grid.GoTo(DataIndex(2));
    ASSERT_TRUE(painted.show());
    const QImage image = painted.image();
    const int lineHeight = QFontMetrics(grid.font()).height();
    // Only the lines that fit whole are drawn: nothing in the last partial line's room.
    const int top = lineTop(painted, 0), whole = (40 - 1) / lineHeight;
    ASSERT_GE(whole, 2);
    const QRect ink = inkBox(image, QRect(painted.client().left() + 1, top, 190, 39));
    EXPECT_GT(ink.height(), lineHeight);
    EXPECT_LE(ink.bottom(), top + 1 + whole * lineHeight);
    // The last line shown ends in an ellipsis: its ink stops short of the text box's right end.
    const QRect lastLine = inkBox(image, QRect(painted.client().left() + 1, top + 1 + (whole - 1) * lineHeight, 190,
                                               lineHeight));
    const QRect firstLine = inkBox(image, QRect(painted.client().left() + 1, top + 1, 190, lineHeight - 2));
    EXPECT_NE(lastLine.right(), firstLine.right());
}

TEST(GridCellPainting, AMemosCutLineEndsInAnEllipsisWithoutABlankBeforeIt)
{
    const QFont font("DejaVu Sans", 9);
    const QFontMetrics metrics(font);
    const int wide = metrics.horizontalAdvance("palabra palabra palabra palabra") + 20;
    const struct { const char *rest; int width; const char *begins; } cases[] = {
        {"palabra palabra palabra", wide, "palabra palabra palabra"},  // the rest fits: still cut
        {"palabra palabra palabra palabra palabra palabra", wide, "palabra palabra"},
        {"uno\r\ndos tres", wide, "uno  dos tres"},                   // line breaks as blanks
        {"corta   ", wide, "corta"},
        {"palabra palabra", metrics.horizontalAdvance(QString::fromUtf8("palabra \u2026")), "palabra"},  // a cut after a blank
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        const QString line = memoCutLine(QString::fromUtf8(c.rest), metrics, c.width);
        ASSERT_GE(line.size(), 2);
        EXPECT_EQ(line.back(), QChar(0x2026));
        EXPECT_NE(line.at(line.size() - 2), QLatin1Char(' '));
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(c.begins))) << line.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(line), c.width);
    }
}

}  // namespace
