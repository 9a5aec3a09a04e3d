/*
 * Checks logoPlacement: a picture fills the area's width when its scaled height fits, otherwise
 * its height. Alignment 0 keeps it left, 2 puts it right and 6 centres it. An empty picture gives
 * an empty rectangle.
 */
#include "printing/PrintLogo.h"

#include <gtest/gtest.h>

TEST(PrintLogo, WidthFirstThenHeightWithItsAlignment)
{
    const QRect area(100, 200, 400, 100);  // 400 x 100
    const struct { QSize picture; int alignment; QRect expected; } cases[] = {
        {{200, 40}, 0, QRect(100, 210, 400, 80)},   // full width, centred vertically
        {{100, 100}, 0, QRect(100, 200, 100, 100)},  // too tall: full height, left
        {{100, 100}, 2, QRect(400, 200, 100, 100)},  // right
        {{100, 100}, 6, QRect(250, 200, 100, 100)},  // centred
        {{0, 0}, 0, QRect()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logoPlacement(c.picture, area, c.alignment), c.expected) << c.alignment;
}
