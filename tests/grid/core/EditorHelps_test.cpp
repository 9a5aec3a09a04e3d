// The cell editor's helps without widgets: the time help, the list searches and the
// drop-down sizes and places.
#include "grid/core/DropPlacement.h"
#include "grid/core/ListSearch.h"
#include "grid/core/TimeHelp.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase
{
    const char *typed;
    const char *mask;
    char key;
    bool applies;
    bool refused;
    const char *text;
    int caret;
};

TEST(TimeHelp, HoursAndMinutesFromWhatWasTyped)
{
    const std::vector<TimeCase> cases = {
        {"9", "99:99", '.', true, false, "09:00", 3},
        {"12.5", "99:99", '.', true, false, "12:05", 3},
        {"12:5 ", "99:99", ':', true, false, "12:05", 3},
        {"7.30", "99:99", '.', true, false, "07:30", 3},
        {"", "99:99", '.', true, false, "00:00", 3},
        {"125.7", "999:99", '.', true, false, "125:07", 4},
        {"5", "999:99", '.', true, false, "  5:00", 4},
        {"12.75", "99:99", '.', true, true, "12.75", 0},  // no minute 75: refused
        {"12.60", "99:99", '.', true, true, "12.60", 0},  // nor minute 60
        {"12.59", "99:99", '.', true, false, "12:59", 3},
        {"9", "99:99", '5', false, false, "", 0},
        {"9", "9999", '.', false, false, "", 0},
    };
    for (const TimeCase &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.mask + " " + c.key);
        const auto result = timeHelp(c.typed, c.mask, c.key);
        ASSERT_EQ(result.has_value(), c.applies);
        if (!result)
            continue;
        EXPECT_EQ(result->refused, c.refused);
        EXPECT_EQ(result->text, c.text);
        if (!c.refused) {
            EXPECT_EQ(result->caret, c.caret);
        }
    }
}

TEST(ListSearch, PrefixSearchAndTheReadOnlySearchThatWrapsRound)
{
    const std::vector<std::string> items = {"Azul", "blanco", "  Beige", "Burdeos", "Canela"};
    EXPECT_EQ(seekOnList(items, "B"), 2);
    EXPECT_EQ(seekOnList(items, "BU"), 4);
    EXPECT_EQ(seekOnList(items, "BX"), 0);
    EXPECT_EQ(seekOnList(items, "c"), 5);

    // Typing b again and again walks the items beginning with b and wraps round.
    int current = 1;
    std::vector<int> walked;
    for (int i = 0; i < 4; ++i) {
        current = nextByInitial(items, current, 'b');
        walked.push_back(current);
    }
    EXPECT_EQ(walked, (std::vector<int>{2, 3, 4, 2}));
    EXPECT_EQ(nextByInitial(items, 5, 'A'), 1);
    EXPECT_EQ(nextByInitial(items, 1, 'z'), 0);
    EXPECT_EQ(nextByInitial({}, 0, 'a'), 0);
}

TEST(DropPlacement, ListHeightsAndWidths)
{
    // Three items of 16 px fit: 3 × 16 + 4; no scroll bar.
    const DropListSize three = dropListSize(100, 16, 3, 40, 17);
    EXPECT_EQ(three.listHeight, 52);
    EXPECT_FALSE(three.scrollBar);
    EXPECT_EQ(three.listWidth, 105);
    // A hundred items keep 250 px and reserve the scroll bar when widening to the widest text.
    const DropListSize hundred = dropListSize(100, 16, 100, 110, 17);
    EXPECT_EQ(hundred.listHeight, dropListMaxHeight);
    EXPECT_TRUE(hundred.scrollBar);
    EXPECT_EQ(hundred.listWidth, 110 + 6 + 17);
    EXPECT_EQ(hundred.widened, 110 + 6 + 17 - 105);
}

TEST(DropPlacement, KeptOnTheMonitor)
{
    const GridRect monitor{1920, 0, 3840, 1080};
    // Off the left edge, off the right edge, and low enough to go above the editor.
    EXPECT_EQ(keepOnMonitor({1900, 100, 2000, 200}, monitor, 50), (GridRect{1920, 100, 2020, 200}));
    EXPECT_EQ(keepOnMonitor({3800, 100, 3900, 200}, monitor, 50), (GridRect{3739, 100, 3839, 200}));
    EXPECT_EQ(keepOnMonitor({2000, 1000, 2100, 1200}, monitor, 220), (GridRect{2000, 780, 2100, 980}));
    EXPECT_EQ(keepOnMonitor({2000, -10, 2100, 90}, monitor, 50), (GridRect{2000, 0, 2100, 100}));
}

}  // namespace
