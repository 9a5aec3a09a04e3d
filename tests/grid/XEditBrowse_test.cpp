// The grid's window on the offscreen platform: the bands and the scroll bars it places
// itself, the bars and the wheel driving the model, and a picture of two grids.
#include "grid/TEditBrowse.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "kit/Colour.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QtTest/QTest>

namespace {

// Puts a text group row "Familia n" before items 1, 26, 51 and so on, so 200 items give 8 group
// rows. Item i is [i, its ANSI description, i * 1.25].
std::shared_ptr<List> articleRows(int count)
{
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= count; ++i) {
        if (i % 25 == 1)
            rows->push_back(Value("Familia " + std::to_string(i / 25 + 1)));
        rows->emplace_back(List{Value(i), Value(utf8ToAnsi("Artículo número " + std::to_string(i))), Value(i * 1.25)});
    }
    return rows;
}

// The columns are 60 + 180 + 80 = 320 px wide; code and price are right-aligned.
void addArticleColumns(XEditBrowse &grid)
{
    grid.AddCol(Value(1), "9999", Value("Código"_ansi), 60, XEditBrwCol::taRIGHT);
    grid.AddCol(Value(2), "", Value("Descripción"_ansi), 180);
    grid.AddCol(Value(3), "@E 9,999.99", Value("Precio"), 80, XEditBrwCol::taRIGHT);
}

// Sends one wheel event synchronously at the widget's centre, with the given vertical angle delta
// and modifiers.
void sendWheel(QWidget &widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

// The 300×200 grid's inner area runs from 2 to 298 and from 2 to 198. The header band spans the
// full width over the bar's column and is 20 px high. The vertical bar sits at the right under the
// header, 176 px high, less its own width when the horizontal bar is shown. Rows are 18 px high.
TEST(XEditBrowse, BarsLieUnderTheHeaderBandInsideTheFrame)
{
    TEditBrowse grid;
    grid.nBorderStyle = 4;
    grid.resize(300, 200);
    addArticleColumns(grid);
    grid.SetData(articleRows(200));
    grid.Create();
    const int extent = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    const GridBands bands = grid.bands();
    EXPECT_EQ(bands.header, (GridRect{2, 2, 298, 22}));  // over the bar's column
    ASSERT_TRUE(grid.vBar.shown);
    EXPECT_EQ(grid.verticalBar()->geometry(), QRect(298 - extent, 22, extent, grid.horizontalBar()->isVisibleTo(&grid)
                                                                                   ? 176 - extent
                                                                                   : 176));
    EXPECT_EQ(grid.nClientWidth, 296 - extent);
    EXPECT_EQ(grid.nRowCount, grid.nClientHeight / 18);
    // The bar shows the model's range: the last position leaves a full page.
    EXPECT_EQ(grid.verticalBar()->minimum(), 1);
    EXPECT_EQ(grid.verticalBar()->maximum(), int(grid.nLenView - grid.nRowCount + 1));
    EXPECT_EQ(grid.verticalBar()->pageStep(), int(grid.nRowCount));
}

// Moving the bar moves the first row shown but never the current row FnRow.
TEST(XEditBrowse, ScrollBarAndWheelMoveTheWindowOfRows)
{
    TEditBrowse grid;
    grid.resize(400, 240);
    addArticleColumns(grid);
    grid.SetData(articleRows(200));
    grid.Create();
    const ViewPos current = grid.FnRow;
    grid.verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2));
    EXPECT_EQ(grid.verticalBar()->value(), 2);
    grid.verticalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2 + grid.nRowCount));
    EXPECT_EQ(grid.FnRow, current);

    // Each plain wheel event moves one line whatever its delta: -1 moves one line down and 360 one
    // line up. With Ctrl held it moves a page up, back to first row 2.
    sendWheel(grid, -1, Qt::NoModifier);
    EXPECT_EQ(grid.nFirstRow, ViewPos(3 + grid.nRowCount));
    sendWheel(grid, 360, Qt::NoModifier);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2 + grid.nRowCount));
    sendWheel(grid, 120, Qt::ControlModifier);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2));
    EXPECT_EQ(grid.verticalBar()->value(), 2);
}

// Five rows need no vertical bar, but 320 px of columns do not fit in 200 px, so the horizontal
// bar appears.
TEST(XEditBrowse, HorizontalBarAppearsWhenTheColumnsDoNotFit)
{
    TEditBrowse grid;
    grid.resize(200, 200);
    addArticleColumns(grid);  // 320 px of columns
    grid.SetData(articleRows(5));
    grid.Create();
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_TRUE(grid.hBar.shown);
    EXPECT_TRUE(grid.horizontalBar()->isVisibleTo(&grid));
    EXPECT_FALSE(grid.vBar.shown && grid.vBar.enabled);
    const int rowsWithBar = int(grid.nRowCount);
    grid.horizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.nFirstCol, 2);
    // The horizontal bar counts pixels from 1: column 1 is 60 px wide, so column 2 starts at 61.
    EXPECT_EQ(grid.horizontalBar()->value(), 61);

    // At 500 px the columns fit, the bar goes, the first column returns to 1, and the freed height
    // keeps at least as many rows.
    grid.resize(500, 200);
    EXPECT_FALSE(grid.hBar.shown);
    EXPECT_FALSE(grid.horizontalBar()->isVisibleTo(&grid));
    EXPECT_EQ(grid.nFirstCol, 1);
    EXPECT_GE(int(grid.nRowCount), rowsWithBar);
}

TEST(XEditBrowse, PictureOfAnArrayGridAndATree)
{
    QWidget window;
    window.resize(760, 420);
    window.setStyleSheet("background: white");

    auto *list = new TEditBrowse(&window);
    list->setGeometry(10, 10, 420, 400);
    list->nMarginWidth = 14;
    list->nFooterHeight = 20;
    list->lRowLines = true;
    addArticleColumns(*list);
    list->aColumns[2]->cFooter = "Total";
    list->SetData(articleRows(300));
    list->Create();
    list->GoTo(DataIndex(5));
    list->setFocus();

    auto *tree = new TEditBrowse(&window);
    tree->setGeometry(440, 10, 310, 400);
    tree->lTreeView = true;
    tree->nTreeViewIndent = 14;
    tree->lSkipGroups = false;
    tree->nHeaderHeight = 34;
    tree->AddCol(Value(1), "", Value(List{Value("Tienda"), Value("Sección"_ansi)}), 170);
    tree->AddCol(Value(2), "@E 99,999", Value(List{Value(""), Value("Unidades")}), 90, XEditBrwCol::taRIGHT);
    auto rows = std::make_shared<List>();
    const char *shops[] = {"Bilbao", "Cádiz", "León"};
    for (int s = 0; s < 3; ++s) {
        // A leading byte of 0 or 1 gives the row's tree level: shop rows, then section rows under
        // them, then article arrays.
        rows->push_back(Value(std::string(1, '\0') + "Tienda " + utf8ToAnsi(shops[s])));
        for (int d = 1; d <= 3; ++d) {
            rows->push_back(Value(std::string(1, '\1') + "Sección "_ansi + std::to_string(d)));
            for (int a = 1; a <= 3; ++a)
                rows->emplace_back(List{Value("Artículo "_ansi + std::to_string(s * 9 + d * 3 + a)), Value(a * 37 + d)});
        }
    }
    tree->SetData(rows, Value(List{Value(), Value(), Value(), Value(), Value(), Value(List{Value(1), Value(false)})}));
    tree->Create();
    // Collapsing the row at rows->size() - 12 is expected to drop 12 rows from the view, on top of
    // 3 fewer rows already.
    tree->CollapseRow(DataIndex(rows->size() - 12));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(TEST_BINARY_DIR "/grid_array_and_tree.png"));
    EXPECT_EQ(tree->nLenView, long(rows->size()) - 3 - 12);
    EXPECT_EQ(list->nRow(), DataIndex(5));
    // The current row shows the focused selection box (its gradient between the outline).
    const QRect client = list->clientRect();
    const long line = list->FnRow - list->nFirstRow;
    const QPoint inRow = list->mapTo(&window, QPoint(client.left() + 300, client.top() + int(line) * 18 + 9));
    const QColor inBox = image.pixelColor(inRow);
    EXPECT_EQ(inBox.blue(), 252);
    EXPECT_TRUE(inBox.red() >= 193 && inBox.red() <= 220) << inBox.red();
}

}  // namespace
