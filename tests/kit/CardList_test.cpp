#include "ScaleGuard.h"
#include "kit/Colour.h"
#include "kit/TCardList.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <set>
#include <gtest/gtest.h>

namespace {

Rows numberedRows(int count)
{
    Rows rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({Value("Fila " + std::to_string(i)), Value(double(i))});
    return rows;
}

// A list of 200 x 300 pixels with cards of 60 units and gaps of 4.
struct ListFixture
{
    explicit ListFixture(int rows)
    {
        list.resize(200, 300);
        list.setCardHeight(60);
        list.setCardMargin(4);
        list.AddItem(1, 0, 0, 0, 0);
        list.setData(numberedRows(rows));
        list.show();
        QApplication::processEvents();
    }
    TCardList list{nullptr};
};

void wheel(TCardList &list, int notches)
{
    const QPointF at(50, 50);
    QWheelEvent event(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &event);
}

}  // namespace

TEST(CardList, PointsFindTheirCards)
{
    for (int scale : {100, 125}) {
        ScaleGuard guard(scale);
        ListFixture fixture(10);
        TCardList &list = fixture.list;
        const int margin = scaled(4), height = scaled(60), pitch = height + margin;
        const int right = list.viewport()->width() - margin;  // first x past the cards
        struct Case
        {
            int x, y, row;
        } cases[] = {
            {20, margin - 1, 0},                       // top gap
            {20, margin, 1},
            {20, margin + height - 1, 1},
            {20, margin + height, 0},                  // gap between cards 1 and 2
            {20, pitch + margin - 1, 0},
            {20, pitch + margin, 2},
            {20, 3 * pitch + margin + 10, 4},
            {margin - 1, margin + 10, 0},              // left gap
            {margin, margin + 10, 1},
            {right - 1, margin + 10, 1},
            {right, margin + 10, 0},                   // right gap
            {20, -5, 0},
        };
        for (const Case &c : cases)
            EXPECT_EQ(list.CardAt({c.x, c.y}), c.row) << c.x << "," << c.y << " at scale " << scale;

        // Scrolled, the same point finds a later card; below the last card there is none.
        list.verticalScrollBar()->setValue(2 * pitch);
        EXPECT_EQ(list.CardAt({20, margin + 10}), 3);
        EXPECT_EQ(list.cardRect(3).top(), margin);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        EXPECT_EQ(list.CardAt({20, list.cardRect(10).bottom()}), 10);
        EXPECT_EQ(list.CardAt({20, list.cardRect(10).bottom() + 2}), 0);
    }
}

TEST(CardList, ScrollRangeAndStep)
{
    ScaleGuard guard(125);
    ListFixture fixture(10);
    TCardList &list = fixture.list;
    QScrollBar *bar = list.verticalScrollBar();
    // 10 cards of 75 pixels with 5 pixels around each: the last card ends a gap above the bottom.
    EXPECT_EQ(bar->maximum(), 10 * 80 + 5 - list.viewport()->height());

    list.setScrollStep(40);
    EXPECT_EQ(bar->singleStep(), 50);
    wheel(list, -1);
    EXPECT_EQ(bar->value(), 50);
    wheel(list, -2);
    EXPECT_EQ(bar->value(), 150);
    wheel(list, 1);
    EXPECT_EQ(bar->value(), 100);
    wheel(list, 10);
    EXPECT_EQ(bar->value(), 0);
    // A step is at least one unit.
    list.setScrollStep(0);
    EXPECT_EQ(list.nScrollStep(), 1);

    // Few cards: nothing to scroll.
    list.setData(numberedRows(2));
    EXPECT_EQ(bar->maximum(), 0);
}

TEST(CardList, ClicksKeysAndDragging)
{
    ListFixture fixture(10);
    TCardList &list = fixture.list;
    std::vector<int> changes, clicks;
    list.OnCardChange = [&](TCardList *, int row) { changes.push_back(row); };
    list.OnCardClick = [&](TCardList *, int row) { clicks.push_back(row); };

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 64 + 4 + 30));
    EXPECT_EQ(list.nIndex(), 2);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 66));  // the gap: nothing
    EXPECT_EQ(list.nIndex(), 2);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Down);  // already the last
    EXPECT_EQ(list.nIndex(), 10);
    // The current card was scrolled into view.
    EXPECT_LE(list.cardRect(10).bottom(), list.viewport()->height());
    EXPECT_GE(list.cardRect(10).top(), 0);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.nIndex(), 1);
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 10, 1}));
    EXPECT_EQ(clicks, (std::vector<int>{2}));

    // A finger dragging upwards scrolls and chooses nothing.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(20, 250));
    QTest::mouseMove(list.viewport(), QPoint(20, 200));
    QTest::mouseMove(list.viewport(), QPoint(20, 150));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, QPoint(20, 150));
    EXPECT_EQ(list.verticalScrollBar()->value(), 100);
    EXPECT_EQ(list.nIndex(), 1);
    EXPECT_EQ(clicks.size(), 1u);

    // Rows going away take the current row with them.
    list.setData(numberedRows(3));
    EXPECT_EQ(list.nIndex(), 1);
    list.setIndex(3);
    list.setData({});
    EXPECT_EQ(list.nIndex(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.nIndex(), 0);
}

TEST(CardList, PaintHookChangesTextAndColours)
{
    ListFixture fixture(3);
    TCardList &list = fixture.list;
    list.nClrPane = rgbColour(255, 255, 255);
    list.nClrActive = rgbColour(0, 0, 200);
    std::vector<std::pair<int, int>> painted;  // row, item
    list.OnCardPaint = [&](TCardList *, int item, std::string &value, int &, int &pane, int row) {
        painted.emplace_back(row, item);
        if (row == 3)
            return false;  // drawn by the handler: nothing more
        if (row == 2)
            pane = rgbColour(0, 160, 0);
        value.clear();
        return true;
    };
    list.setIndex(1);
    const QImage image = list.viewport()->grab().toImage();
    const int middle = 4 + 30;
    EXPECT_EQ(image.pixelColor(100, middle), QColor(0, 0, 200));              // active card
    EXPECT_EQ(image.pixelColor(100, 64 + middle), QColor(0, 160, 0));         // pane from the hook
    EXPECT_EQ(image.pixelColor(100, 2 * 64 + middle), QColor(255, 255, 255)); // plain card
    EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
}

// Only the cards that reach into the view are painted, at the top, in the middle and at the
// end of a long list, and each of them is.
TEST(CardList, PaintsTheCardsInViewOnly)
{
    for (int scale : {100, 125}) {
        ScaleGuard guard(scale);
        ListFixture fixture(10000);
        TCardList &list = fixture.list;
        std::set<int> painted;
        list.OnCardPaint = [&](TCardList *, int, std::string &, int &, int &, int row) {
            painted.insert(row);
            return true;
        };
        QScrollBar *bar = list.verticalScrollBar();
        for (int value : {0, 1, scaled(64) * 5000 + scaled(30), bar->maximum()}) {
            SCOPED_TRACE(value);
            bar->setValue(value);
            painted.clear();
            list.viewport()->repaint();
            std::set<int> inView;
            for (int row = 1; row <= 10000; ++row) {
                const QRect card = list.cardRect(row);
                if (card.bottom() >= 0 && card.top() <= list.viewport()->height())
                    inView.insert(row);
            }
            ASSERT_FALSE(inView.empty());
            EXPECT_EQ(painted, inView);
        }
    }
}
