// Where the bands and bars of the grid's window lie, and the option button's looks.
#include "grid/core/GridBands.h"
#include "grid/core/OptionButtonStates.h"

#include <gtest/gtest.h>

namespace {

TEST(GridBands, HeaderOverTheBarFooterBelowItBarsInsideTheClient)
{
    // Style 4 gives a 2 px frame, so the client spans 2 to 298 across and starts at 22, below the
    // 20 px header; with no footer and no bars those bands have no extent.
    BandSizes sizes{300, 200, 4, 20, 0, false, false, 16};
    GridBands b = gridBands(sizes);
    EXPECT_EQ(b.client, (GridRect{2, 22, 298, 198}));
    EXPECT_EQ(b.header, (GridRect{2, 2, 298, 22}));
    EXPECT_EQ(b.footer.height(), 0);
    EXPECT_EQ(b.vBar.width(), 0);

    // Style 6 is also a 2 px frame. The 18 px footer sits at 180..198 and the 16 px bars take
    // 282..298 and 164..180. That leaves the client at 2..282 by 22..164, with the corner where
    // the bars meet.
    sizes = {300, 200, 6, 20, 18, true, true, 16};
    b = gridBands(sizes);
    EXPECT_EQ(b.header, (GridRect{2, 2, 298, 22}));
    EXPECT_EQ(b.footer, (GridRect{2, 180, 298, 198}));
    EXPECT_EQ(b.client, (GridRect{2, 22, 282, 164}));
    EXPECT_EQ(b.vBar, (GridRect{282, 22, 298, 164}));
    EXPECT_EQ(b.hBar, (GridRect{2, 164, 282, 180}));
    EXPECT_EQ(b.corner, (GridRect{282, 164, 298, 180}));

    // Too small a window gives empty areas, never negative ones.
    b = gridBands({20, 10, 6, 20, 20, true, true, 16});
    EXPECT_GE(b.client.width(), 0);
    EXPECT_GE(b.client.height(), 0);
}

TEST(OptionButtonStates, FourLooksFromOneTwoThreeOrMorePictures)
{
    // Joins each state's picture text and marks greyed states with a tilde, so each expected
    // string lists the states in order.
    auto describe = [](const Value &pictures) {
        std::string text;
        for (const OptionButtonImage &state : optionButtonStates(pictures))
            text += state.picture.text() + (state.greyed ? "~ " : " ");
        return text;
    };
    // One or two pictures reuse the first for the third state and a greyed first for the fourth. A
    // third picture becomes an ungreyed fourth state, five pictures give five states, and no
    // pictures give no states.
    EXPECT_EQ(describe(Value("p")), "p p p p~ ");
    EXPECT_EQ(describe(Value(List{Value("p")})), "p p p p~ ");
    EXPECT_EQ(describe(Value(List{Value("a"), Value("b")})), "a b a a~ ");
    EXPECT_EQ(describe(Value(List{Value("a"), Value("b"), Value("c")})), "a b a c ");
    EXPECT_EQ(describe(Value(List{Value("a"), Value("b"), Value("c"), Value("d"), Value("e")})), "a b c d e ");
    EXPECT_EQ(describe(Value()), "");
    EXPECT_EQ(describe(Value(List{})), "");
}

}  // namespace
