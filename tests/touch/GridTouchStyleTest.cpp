// The touch styles applied to a grid inside a form: the dark style's flat teal header and
// selection with white texts, the light style's themed header and rounded selection box.
#include "TouchFixture.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "grid/TEditBrowse.h"
#include "kit/Colour.h"

#include <QTest>

namespace {

// Builds a three-column grid of 20 rows inside a child panel of the form and moves it to row 3, so
// a style set on the form has to pass through the panel to reach the grid.
TEditBrowse *gridIn(QWidget &form)
{
    auto *panel = new QWidget(&form);  // styles reach controls inside containers too
    panel->setGeometry(0, 0, 420, 260);
    auto *grid = new TEditBrowse(panel);
    grid->setGeometry(10, 10, 400, 240);
    grid->nMarginWidth = 14;
    grid->AddCol(Value(1), "999", Value("Código"_ansi), 60, XEditBrwCol::taRIGHT);
    grid->AddCol(Value(2), "", Value("Artículo"_ansi), 200);
    grid->AddCol(Value(3), "@E 999.99", Value("Precio"), 80, XEditBrwCol::taRIGHT);
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= 20; ++i)
        rows->emplace_back(List{Value(i), Value("Artículo "_ansi + std::to_string(i)), Value(i * 2.5)});
    grid->SetData(rows);
    grid->Create();
    grid->GoTo(DataIndex(3));
    return grid;
}

TEST(GridTouchStyle, StylesSetTheGridsHeaderSelectionAndTexts)
{
    // The dark style is 2; styles 0 and 1 expect the same header, selection and text values.
    struct Case { int style; int header, selStyle, texts; };
    const Case cases[] = {
        {2, GridModel::hsFLAT, GridModel::msDEFAULT, rgbColour(255, 255, 255)},
        {0, GridModel::hsDEFAULT, GridModel::msOFFICE2007, rgbColour(96, 96, 96)},
        {1, GridModel::hsDEFAULT, GridModel::msOFFICE2007, rgbColour(96, 96, 96)},
    };
    for (const Case &c : cases) {
        QWidget form;
        TEditBrowse *grid = gridIn(form);
        // The style is set after the grid was created, so the test sees what SETSTYLE changes on
        // an existing grid.
        SETSTYLE(&form, c.style);
        EXPECT_EQ(grid->nHeaderStyle, c.header) << c.style;
        EXPECT_EQ(grid->nSelStyle, c.selStyle) << c.style;
        EXPECT_EQ(grid->nClrSelText, c.texts);
        EXPECT_EQ(grid->nClrSelFocusText, c.texts);
        for (const auto &column : grid->aColumns)
            EXPECT_EQ(column->nClrText, c.texts) << c.style;
        // The teal pane colours are checked for the dark style alone.
        if (c.style == 2) {
            EXPECT_EQ(grid->nClrPaneHeader, rgbColour(65, 102, 110));
            EXPECT_EQ(grid->nClrSelFocusPane, rgbColour(115, 152, 160));
            EXPECT_EQ(grid->nClrSelPane, rgbColour(134, 176, 184));
        }
    }
}

TEST(GridTouchStyle, PictureOfTheDarkStyle)
{
    QWidget form;
    form.resize(420, 260);
    TEditBrowse *grid = gridIn(form);
    SETSTYLE(&form, 2);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The grid gets the focus so its current row takes the focused selection colour, 115, 152,
    // 160, rather than the plain selection one.
    grid->setFocus();
    const QImage image = form.grab().toImage();
    // TEST_BINARY_DIR is a string literal joined to the file name at compile time.
    ASSERT_TRUE(image.save(TEST_BINARY_DIR "/grid_touch_dark.png"));
    // The current row is filled with the focused teal; the header is the flat dark teal.
    const QRect client = grid->clientRect();
    // A point two row heights plus 9 below the client top, near the right edge, is the sample
    // taken inside the current third row.
    const QPoint inRow = grid->mapTo(&form, QPoint(client.right() - 5, client.top() + 2 * grid->nRowHeight + 9));
    EXPECT_EQ(image.pixelColor(inRow), QColor(115, 152, 160));
    const QPoint inHeader = grid->mapTo(&form, QPoint(client.left() + 30, grid->bands().header.top + 4));
    EXPECT_EQ(image.pixelColor(inHeader), QColor(65, 102, 110));
}

}  // namespace
