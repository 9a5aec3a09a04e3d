#include "common/AnsiLiteral.h"
#include "touch/KeyboardLogic.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KeyboardTables, BuiltInLayoutsHaveTheirKeys)
{
    EXPECT_EQ(alphaKeyTable().size(), 50u);
    EXPECT_EQ(calcKeyTable().size(), 17u);
    const KeyboardKey &enter = alphaKeyTable()[47];
    EXPECT_EQ(QRect(enter.x, enter.y, enter.width, enter.height), QRect(919, 80, 94, 134));
    EXPECT_EQ(enter.normal.number(), 13);
    EXPECT_EQ(calcKeyTable()[15].width, 157);
    EXPECT_EQ(alphaKeyTable()[29].normal.text(), "ñ"_ansi);
}

TEST(KeyboardTables, HalfSizeHalvesEveryRectangleRounded)
{
    const KeyTable scaled = scaleKeyTable(alphaKeyTable(), 1024, 290, 512, 145);
    ASSERT_EQ(scaled.size(), alphaKeyTable().size());
    for (size_t i = 0; i < scaled.size(); ++i) {
        const KeyboardKey &org = alphaKeyTable()[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(scaled[i].x, std::lround(org.x / 2.0));
        EXPECT_EQ(scaled[i].y, std::lround(org.y / 2.0));
        EXPECT_EQ(scaled[i].width, std::lround(org.width / 2.0));
        EXPECT_EQ(scaled[i].height, std::lround(org.height / 2.0));
    }
    // Key 2 starts at 163: 81.5 rounds up.
    EXPECT_EQ(scaled[1].x, 82);
    // Scaling again starts from the designed table, not from the last result.
    const KeyTable back = scaleKeyTable(alphaKeyTable(), 1024, 290, 1024, 290);
    EXPECT_EQ(back[1].x, 163);
    // A zero size leaves the table as designed.
    EXPECT_EQ(scaleKeyTable(alphaKeyTable(), 1024, 290, 0, 145)[1].x, 163);
}

TEST(KeyboardTables, HitTestIncludesEdgesAndTakesTheFirstKey)
{
    const KeyTable &keys = alphaKeyTable();
    struct Case { int x, y, key; } cases[] = {
        {80, 8, 1},      // top-left corner of "1"
        {160, 58, 1},    // bottom-right corner of "1"
        {161, 30, 0},    // gap between "1" and "2"
        {8, 8, 42},      // Esc
        {1013, 214, 48}, // bottom-right of Enter
        {500, 250, 41},  // space bar
        {3, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(keyAt(keys, c.x, c.y), c.key);
    }
}

TEST(KeyboardTables, LatchStatesPickTheValue)
{
    const KeyTable &a = alphaKeyTable();
    struct Case { int key, shift; Value typed; } cases[] = {
        {11, 0, "q"}, {11, 1, "Q"}, {11, 2, "ª"_ansi}, {11, 3, "ª"_ansi}, // Alt wins over Shift
        {1, 1, "1"},  {1, 2, "'"},  {13, 2, "€"_ansi}, {14, 2, Value()}, // "r" has no Alt value
        {42, 3, "Esc"}, {48, 1, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << c.shift);
        EXPECT_EQ(valueForLatch(a[size_t(c.key - 1)], c.shift), c.typed);
    }
    // A calculator key types nothing with a latch on: its shifted value is empty and it has no Alt value.
    const KeyboardKey &seven = calcKeyTable()[4];
    EXPECT_EQ(valueForLatch(seven, 0), Value("7"));
    EXPECT_FALSE(strokeForValue(valueForLatch(seven, 1)));
    EXPECT_FALSE(strokeForValue(valueForLatch(seven, 2)));
}

TEST(KeyboardTables, FaceTextFollowsTheLatches)
{
    const KeyboardKey &q = alphaKeyTable()[10];
    EXPECT_EQ(faceTextForLatch(q, 0).text, "q");
    EXPECT_EQ(faceTextForLatch(q, 0).corner, "ª"_ansi);
    EXPECT_EQ(faceTextForLatch(q, 1).text, "Q");
    EXPECT_EQ(faceTextForLatch(q, 2).text, "ª"_ansi);
    EXPECT_EQ(faceTextForLatch(q, 2).corner, "");
    EXPECT_EQ(faceTextForLatch(alphaKeyTable()[46], 0).text, ""); // Backspace shows its icon only
}

TEST(KeyboardPopup, CharactersAreDistinctOneCharacterValues)
{
    const KeyTable &a = alphaKeyTable();
    EXPECT_EQ(popupCharacters(a[12]), (std::vector<std::string>{"e", "E", "€"_ansi, "é"_ansi, "É"_ansi}));
    EXPECT_EQ(popupCharacters(a[0]), (std::vector<std::string>{"1", "'"}));
    EXPECT_EQ(popupCharacters(a[13]), (std::vector<std::string>{"r", "R"}));
    // Space, Esc, latches and key codes open nothing.
    EXPECT_FALSE(popupForKey(a[40], 1024));
    EXPECT_FALSE(popupForKey(a[41], 1024));
    EXPECT_FALSE(popupForKey(a[42], 1024));
    EXPECT_FALSE(popupForKey(a[47], 1024));
}

TEST(KeyboardPopup, PlacementAboveBelowAndAgainstTheRightEdge)
{
    const KeyTable &a = alphaKeyTable();
    // "e" in the second row: above the key.
    auto e = popupForKey(a[12], 1024);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->rect(), QRect(188, 64 - 50 - 8, 84 * 5 + 4, 58));
    // "1" in the top row: no room above, so below the key.
    auto one = popupForKey(a[0], 1024);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->y, 58);
    // "p" near the right edge of a narrow control: ends at the key's right edge + 4.
    auto p = popupForKey(a[19], 870);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x + p->width, 780 + 80 + 4);
    // Never left of 0.
    auto at = popupForKey(a[20], 300);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, 0);
}

TEST(KeyboardPopup, CellHitTest)
{
    auto e = popupForKey(alphaKeyTable()[12], 1024);
    ASSERT_TRUE(e);
    for (int cell = 1; cell <= 5; ++cell) {
        const QRect r = popupCellRect(*e, cell);
        SCOPED_TRACE(cell);
        EXPECT_EQ(popupCellAt(*e, r.center().x(), r.center().y()), cell);
    }
    EXPECT_EQ(popupCellAt(*e, e->x + 2, e->y + 20), 0);                // outer margin
    EXPECT_EQ(popupCellAt(*e, e->x + e->width - 4, e->y + 20), 0);     // right margin
    EXPECT_EQ(popupCellAt(*e, e->x + 20, e->y + e->height + 3), 0);    // below
}

TEST(KeyboardStrokes, ValuesAndHandlerAnswers)
{
    EXPECT_EQ(strokeForValue(Value("Esc"))->keyCode, 27);
    EXPECT_EQ(strokeForValue(Value(13))->keyCode, 13);
    EXPECT_EQ(strokeForValue(Value("a"))->character, "a");
    EXPECT_FALSE(strokeForValue(Value()));
    EXPECT_FALSE(strokeForValue(Value("")));

    KeyStroke a;
    a.character = "a";
    struct Case { Value answer; int keyCode; std::string character; bool sends; } cases[] = {
        {Value(), 0, "a", true},
        {Value(true), 0, "a", true},
        {Value(false), 0, "", false},
        {Value(0), 0, "", false},
        {Value(""), 0, "", false},
        {Value(13), 13, "", true},
        {Value("xyz"), 0, "x", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toString());
        auto result = strokeAfterHandler(c.answer, a);
        ASSERT_EQ(bool(result), c.sends);
        if (result) {
            EXPECT_EQ(result->keyCode, c.keyCode);
            EXPECT_EQ(result->character, c.character);
        }
    }
}
