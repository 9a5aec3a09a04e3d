// The list of rows of texts: columns made as rows need them, an empty list clearing it, and
// clicks on empty space keeping the selection.
#include "forms/TListViewSimple.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace {

Value rows(std::initializer_list<List> items)
{
    List list;
    for (const List &row : items)
        list.emplace_back(std::make_shared<List>(row));
    return list;
}

TEST(ListViewSimple, RowsOfDifferentLengthsGrowTheColumnsAndEmptyClears)
{
    TListViewSimple view;
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.SetItems(rows({{Value("Ventas"), Value("ventas.qzlst")},
                                  {Value("Stock"), Value("stock.qzlst"), Value("Usuario"), Value(3)},
                                  {Value("Solo")}})),
              3);
    EXPECT_EQ(view.columnCount(), 4);
    const List items = view.aItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].at(3), Value("3"));
    EXPECT_EQ(items[0].at(2), Value(""));
    EXPECT_EQ(items[2].at(1), Value(""));

    EXPECT_EQ(view.SetItems(List{}), 0);
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST(ListViewSimple, AClickOnEmptySpaceKeepsTheSelection)
{
    TListViewSimple view;
    view.resize(300, 200);
    view.SetItems(rows({{Value("Uno")}, {Value("Dos")}}));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect second = view.visualItemRect(view.topLevelItem(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(view.currentItem(), view.topLevelItem(1));
    ASSERT_TRUE(view.topLevelItem(1)->isSelected());

    const QPoint below(second.center().x(), second.bottom() + 60);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(view.viewport(), button, {}, below);
        QTest::mouseDClick(view.viewport(), button, {}, below);
        EXPECT_TRUE(view.topLevelItem(1)->isSelected());
    }
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.topLevelItem(0)).center());
    EXPECT_TRUE(view.topLevelItem(0)->isSelected());
}

}  // namespace
