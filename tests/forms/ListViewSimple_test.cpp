// The list of rows of texts: columns made as rows need them, an empty list clearing it, and
// clicks on empty space keeping the selection.
#include "forms/TListViewSimple.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace {

// Wraps each row in its own shared List inside one List Value, the shape SetItems takes.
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
    // The rows have 2, 4 and 1 texts, and the longest row sets the column count to 4.
    const List answered = view.SetItems(rows({{Value("Ventas"), Value("ventas.qzlst")},
                                              {Value("Stock"), Value("stock.qzlst"), Value("Usuario"), Value(3)},
                                              {Value("Solo")}}));
    EXPECT_EQ(view.columnCount(), 4);
    // aItems reads the rows back as texts, each padded to the column count, and SetItems answers
    // the same list.
    const List items = view.aItems();
    EXPECT_EQ(answered, items);
    ASSERT_EQ(items.size(), 3u);
    // The number 3 comes back as the text "3", and the cells past a row's own length come back as
    // empty texts.
    EXPECT_EQ(items[1].at(3), Value("3"));
    EXPECT_EQ(items[0].at(2), Value(""));
    EXPECT_EQ(items[2].at(1), Value(""));

    // An empty list removes every row and answers an empty list.
    EXPECT_TRUE(view.SetItems(List{}).empty());
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST(ListViewSimple, AClickOnEmptySpaceKeepsTheSelection)
{
    TListViewSimple view;
    view.resize(300, 200);
    view.SetItems(rows({{Value("Uno")}, {Value("Dos")}}));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Clicking the centre of the second row's rectangle makes it current and selected before the
    // empty-space clicks are tried.
    const QRect second = view.visualItemRect(view.topLevelItem(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(view.currentItem(), view.topLevelItem(1));
    ASSERT_TRUE(view.topLevelItem(1)->isSelected());

    // Sixty pixels below the last of the two rows lies inside the 200-pixel view but on no row.
    const QPoint below(second.center().x(), second.bottom() + 60);
    // Single and double clicks of both buttons there must all leave the second row selected.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(view.viewport(), button, {}, below);
        QTest::mouseDClick(view.viewport(), button, {}, below);
        EXPECT_TRUE(view.topLevelItem(1)->isSelected());
    }
    // A click on a row still moves the selection, so the earlier clicks kept it only because they
    // fell on empty space.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.topLevelItem(0)).center());
    EXPECT_TRUE(view.topLevelItem(0)->isSelected());
}

TEST(ListViewSimple, FullRowSelectChangedLaterShowsAtOnce)
{
    TListViewSimple view;
    view.resize(300, 120);
    view.SetItems(rows({{Value("Uno"), Value("primero")}, {Value("Dos"), Value("segundo")}}));
    // Fixed widths make the probe points fall inside each column's cell.
    view.setColumnWidth(0, 100);
    view.setColumnWidth(1, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setCurrentItem(view.topLevelItem(0));
    const QRect second = view.visualRect(view.model()->index(0, 1));
    const QRect first = view.visualRect(view.model()->index(0, 0));
    // A point of the row's cell where no letter is drawn.
    const QPoint inSecond(second.right() - 4, second.center().y());
    const QPoint inFirst(first.right() - 4, first.center().y());
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    // The style draws the highlight with a slight shading.
    auto highlightedAt = [&](const QPoint &at) {
        // The viewport is grabbed again on every call, so each check reads what is drawn after the
        // latest change.
        const QColor shown(view.viewport()->grab().toImage().pixel(at));
        // For example, a pixel off by 10 in red, 8 in green and 5 in blue sums to 23 and still
        // counts as highlighted.
        return std::abs(shown.red() - highlight.red()) + std::abs(shown.green() - highlight.green()) +
                   std::abs(shown.blue() - highlight.blue()) < 24;
    };
    EXPECT_TRUE(highlightedAt(inSecond));
    // Only the flag changes and the rows are not set again, so the repaint alone must drop the
    // highlight from the second column and keep it in the first.
    view.lFullRowSelect = false;
    view.viewport()->update();
    EXPECT_FALSE(highlightedAt(inSecond));
    EXPECT_TRUE(highlightedAt(inFirst));
    // The picture is saved beside the test binary for a person to look at.
    view.viewport()->grab().save(TEST_BINARY_DIR "/list_view_first_column_selected.png");
}

}  // namespace
