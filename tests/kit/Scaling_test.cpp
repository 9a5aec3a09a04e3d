/*
 * Checks the conversion between design units and pixels at several scales, the rounding of mulDiv,
 * and the layout helpers: side-aligned controls placed in passes, and anchored controls that keep
 * their distances when the parent grows.
 */
#include "ScaleGuard.h"
#include "kit/Layout.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Scaling, DesignUnitsFollowTheScale)
{
    struct Case
    {
        int scale, units, pixels, back;
    } cases[] = {
        {100, 30, 30, 30},   {100, 0, 0, 0},     {125, 30, 38, 30},  {125, 55, 69, 55},
        {125, 1, 1, 1},      {125, 2, 3, 2},     {150, 24, 36, 24},  {150, 3, 5, 3},
        {200, 600, 1200, 600}, {125, -10, -13, -10}, {175, 7, 12, 7},
    };
    for (const Case &c : cases) {
        ScaleGuard scale(c.scale);
        // Pixels are units times scale over 100, rounded half away from zero, and descaled goes
        // back: at 125, 30 units give 37.5, so 38, and 38 pixels give 30.4, so 30; -10 units give
        // -12.5, so -13.
        EXPECT_EQ(scaled(c.units), c.pixels) << c.units << " at " << c.scale;
        EXPECT_EQ(descaled(c.pixels), c.back) << c.pixels << " at " << c.scale;
    }
}

TEST(Scaling, MulDivRoundsHalfAwayFromZero)
{
    struct Case
    {
        int number, numerator, denominator, result;
    } cases[] = {
        {5, 1, 2, 3},   {-5, 1, 2, -3},  {5, -1, 2, -3},   {5, 1, -2, -3},  {-5, 1, -2, 3},
        {4, 1, 3, 1},   {2, 1, 3, 1},    {1, 1, 3, 0},     {7, 0, 3, 0},    {7, 3, 0, -1},
        // The product does not overflow 32 bits.
        {2000000000, 3, 4, 1500000000},
    };
    // A zero denominator gives -1, and 2000000000 * 3 needs more than 32 bits before the division
    // by 4.
    for (const Case &c : cases)
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(Layout, AlignedControlsTakeTheirSidesInPasses)
{
    ScaleGuard scale(125);
    QWidget parent;
    parent.resize(400, 300);
    // Created in an order that differs from the passes: client first, then the sides.
    auto *client = new QWidget(&parent);
    auto *top1 = new QWidget(&parent);
    auto *bottom1 = new QWidget(&parent);
    auto *left = new QWidget(&parent);
    auto *top2 = new QWidget(&parent);
    auto *bottom2 = new QWidget(&parent);
    auto *right = new QWidget(&parent);
    top1->resize(10, 20);
    top2->resize(10, 30);
    bottom1->resize(10, 16);
    bottom2->resize(10, 24);
    left->resize(40, 10);
    right->resize(50, 10);
    // The client is placed last, in the space the sides leave; its margins of 2 units round to 3
    // pixels at 125.
    setAlign(client, alCLIENT, {2, 2, 2, 2});
    setAlign(top1, alTOP, {8, 0, 4, 0});  // margins in design units: 10 and 5 pixels
    setAlign(bottom1, alBOTTOM);
    setAlign(left, alLEFT);
    setAlign(top2, alTOP);
    setAlign(bottom2, alBOTTOM);
    setAlign(right, alRIGHT);

    EXPECT_EQ(top1->geometry(), QRect(10, 0, 385, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 400, 30));
    // The first bottom-aligned control sits at the bottom, the next one above it.
    EXPECT_EQ(bottom1->geometry(), QRect(0, 284, 400, 16));
    EXPECT_EQ(bottom2->geometry(), QRect(0, 260, 400, 24));
    // Left and right take the height between the tops, 20 + 30 = 50, and the bottoms, 300 - 16 -
    // 24 = 260.
    EXPECT_EQ(left->geometry(), QRect(0, 50, 40, 210));
    EXPECT_EQ(right->geometry(), QRect(350, 50, 50, 210));
    // The sides leave x from 40 to 350 and y from 50 to 260, so the client starts at 43,53 and is
    // 310 - 6 = 304 wide and 210 - 6 = 204 high.
    EXPECT_EQ(client->geometry(), QRect(43, 53, 304, 204));

    // Resizing the parent places them again; a hidden control gives its place up.
    top2->hide();
    parent.resize(500, 300);
    // With top2 hidden only top1's 20 pixels are taken at the top, so the sides start at y 20 and
    // are 300 - 20 - 40 = 240 high.
    realign(&parent);
    EXPECT_EQ(top1->geometry(), QRect(10, 0, 485, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 20, 40, 240));
    EXPECT_EQ(right->geometry(), QRect(450, 20, 50, 240));
    EXPECT_EQ(client->geometry(), QRect(43, 23, 404, 234));
}

TEST(Layout, BoundsAreScaledAndAnchorsKeepDistances)
{
    ScaleGuard scale(150);
    QWidget parent;
    setClientSize(&parent, 200, 100);
    // Client size is given in design units: 200 x 100 at 150 percent is 300 x 150 pixels, and
    // setBounds below scales 20,10,40,20 to 30,15,60,30 the same way.
    ASSERT_EQ(parent.size(), QSize(300, 150));
    struct Case
    {
        int anchors;
        QRect after;  // after the parent grows by 100 x 50 pixels
    } cases[] = {
        {akLEFT | akTOP, QRect(30, 15, 60, 30)},
        {akRIGHT | akBOTTOM, QRect(130, 65, 60, 30)},
        {akLEFT | akTOP | akRIGHT | akBOTTOM, QRect(30, 15, 160, 80)},
        {akLEFT | akRIGHT | akTOP, QRect(30, 15, 160, 30)},
        // Anchored to neither side of a direction: the centre stays in proportion.
        {0, QRect(50, 25, 60, 30)},
    };
    for (const Case &c : cases) {
        parent.resize(300, 150);
        auto *control = new QWidget(&parent);
        setAnchors(control, c.anchors);
        setBounds(control, 20, 10, 40, 20);
        EXPECT_EQ(control->geometry(), QRect(30, 15, 60, 30));
        parent.resize(400, 200);
        realign(&parent);
        // With no anchors the centre keeps its fraction: the x centre, 60 of 300, becomes 80 of
        // 400, so the left edge is 80 - 30 = 50; the y centre, 30 of 150, becomes 40 of 200, so
        // the top is 25.
        EXPECT_EQ(control->geometry(), c.after) << "anchors " << c.anchors;
        delete control;
    }
}
