// Pictures of the grid in its three header looks, for a person to look at: an array grid
// with group rows, a two-line header with a spanning caption, a sort mark, the option
// button and a two-line footer beside a tree with its margin glyphs.
#include "GridPaintingFixture.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace {

// The 36-pixel header and footer hold two lines each. The second column's title is a two-item
// list. The third column's title starts with an empty text, so only its second line shows a
// caption.
void fillArticles(TEditBrowse &grid)
{
    grid.nMarginWidth = 16;
    grid.nHeaderHeight = 36;
    grid.nFooterHeight = 36;
    grid.lRowLines = true;
    grid.lOptionButton = true;
    grid.AddCol(Value(1), "9999", Value("Código"_ansi), 56, XEditBrwCol::taRIGHT);
    grid.AddCol(Value(2), "", Value(List{Value("Artículo"_ansi), Value("Descripción"_ansi)}), 150);
    grid.AddCol(Value(3), "@E 9,999.99", Value(List{Value(""), Value("Precio")}), 80, XEditBrwCol::taRIGHT);
    grid.aColumns[1]->nSort = XEditBrwCol::bsASCENDING;
    grid.aColumns[1]->cFooter = Value(List{Value("Suma"), Value("Media")});
    grid.aColumns[2]->cFooter = Value(List{Value("1.234,50"), Value("61,73")});
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= 40; ++i) {
        // Before every eighth item, starting with item 1, a text beginning with character 1 is
        // added as a group row. i / 8 + 1 numbers the groups, so 40 items give Familia 1 to
        // Familia 5.
        if (i % 8 == 1)
            rows->push_back(Value(std::string(1, char(1)) + "Familia " + std::to_string(i / 8 + 1)));
        rows->emplace_back(List{Value(i), Value("Artículo número "_ansi + std::to_string(i)), Value(i * 1.5)});
    }
    grid.SetData(rows);
    grid.Create();
    // Data indexes count from 1. nColHot = 3 marks the third column's header as hot.
    grid.GoTo(DataIndex(4));
    grid.nColHot = 3;
}

void fillTree(TEditBrowse &grid)
{
    // The tree's rows are texts whose first character gives the level, 0 for a shop and 1 for a
    // section, with the item rows as lists under them.
    grid.lTreeView = true;
    grid.lSkipGroups = false;
    grid.nMarginWidth = 30;
    grid.nTreeViewIndent = 10;
    grid.nHeaderHeight = 20;
    grid.AddCol(Value(1), "", Value("Tienda"), 150);
    grid.AddCol(Value(2), "@E 99,999", Value("Unidades"), 80, XEditBrwCol::taRIGHT);
    auto rows = std::make_shared<List>();
    const char *shops[] = {"Bilbao", "Cádiz"};
    for (const char *shop : shops) {
        rows->push_back(Value(std::string(1, '\0') + utf8ToAnsi(shop)));
        for (int d = 1; d <= 2; ++d) {
            rows->push_back(Value(std::string(1, '\1') + "Sección "_ansi + std::to_string(d)));
            for (int a = 1; a <= 3; ++a)
                rows->emplace_back(List{Value("Artículo "_ansi + std::to_string(d * 3 + a)), Value(a * 37 + d)});
        }
    }
    grid.SetData(rows);
    grid.Create();
    // Each shop takes rows shop, section, three items, section, three items. So data index 6 is
    // Bilbao's second section, which is collapsed here with its three items hidden.
    grid.CollapseRow(DataIndex(6));
    grid.GoTo(DataIndex(4));
}

TEST(GridLooks, PicturesOfTheThreeHeaderLooks)
{
    const struct { int style; const char *file; } looks[] = {
        {GridModel::hsDEFAULT, "grid_look_themed.png"},
        {GridModel::hsCLASSIC, "grid_look_classic.png"},
        {GridModel::hsFLAT, "grid_look_flat.png"},
    };
    for (const auto &look : looks) {
        // Each look gets a fresh window with the list on the left and the tree on the right. The
        // picture is saved under the look's file name in the test binary directory.
        QWidget window;
        window.resize(680, 330);
        // The selector matches only the widget named back, so the grids keep their own colours on
        // a white ground.
        window.setStyleSheet("QWidget#back { background: white }");
        window.setObjectName("back");
        auto *list = new TEditBrowse(&window);
        list->setGeometry(5, 5, 340, 320);
        list->nHeaderStyle = look.style;
        fillArticles(*list);
        auto *tree = new TEditBrowse(&window);
        tree->setGeometry(350, 5, 325, 320);
        tree->nHeaderStyle = look.style;
        fillTree(*tree);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus goes to the list once the window is active, so the list is painted with the
        // focused selection and the tree with the unfocused one.
        list->setFocus();
        const QImage image = window.grab().toImage();
        ASSERT_TRUE(image.save(QString(TEST_BINARY_DIR "/") + look.file));
        // The tree's collapsed node shows its glyph in the margin: dark pixels there.
        EXPECT_FALSE(inkBox(image, QRect(355, 30, 28, 280)).isEmpty());
    }
}

}  // namespace
