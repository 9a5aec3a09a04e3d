/*
 * Checks, for each slide setting, the flag values the show and close helpers return with effects
 * on and off, and how the direction helpers treat two combined direction bits.
 */
#include "touch/AnimationFlags.h"

#include <gtest/gtest.h>

TEST(AnimationFlags, ShowAndCloseFlagsForEachSlide)
{
    // Each row is a slide setting and its expected results; for every nonzero slide the
    // no-activate value is the show value less 131072, and every close value carries 65536 +
    // 262144.
    struct Case { int slide, show, showNoActivate, close; } cases[] = {
        {0, 0, 0, 65536 + 262144},
        {1, 1 + 262144 + 131072, 1 + 262144, 2 + 65536 + 262144},
        {2, 4 + 262144 + 131072, 4 + 262144, 8 + 65536 + 262144},
        {4, 2 + 262144 + 131072, 2 + 262144, 1 + 65536 + 262144},
        {8, 8 + 262144 + 131072, 8 + 262144, 4 + 65536 + 262144},
        {15, 16 + 262144 + 131072, 16 + 262144, 16 + 65536 + 262144},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slide);
        EXPECT_EQ(showAnimationFlags(c.slide, 0, true), c.show);
        EXPECT_EQ(showAnimationFlags(c.slide, 4, true), c.showNoActivate);
        EXPECT_EQ(showAnimationFlags(c.slide, 5, true), c.showNoActivate);
        EXPECT_EQ(closeAnimationFlags(c.slide, true), c.close);
        // Effects off: no animation either way.
        EXPECT_EQ(showAnimationFlags(c.slide, 0, false), 0);
        EXPECT_EQ(closeAnimationFlags(c.slide, false), 0);
        EXPECT_EQ(closeAnimationFlags(c.slide, true, false), 0);
    }
    // Two direction bits combine.
    EXPECT_EQ(slideDirectionFlags(1 + 8), 1 + 8);
    // The reverse of 1 + 8 is 2 + 4, as the close column pairs slide 1 with 2 and slide 8 with 4.
    EXPECT_EQ(slideReverseFlags(1 + 8), 2 + 4);
}
