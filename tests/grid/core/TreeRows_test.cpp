// The tree of an array grid: loading, expanding, collapsing, inserting and deleting,
// with the view kept sorted and its length less the hidden rows equal to what is shown.
#include "grid/core/TreeRows.h"
#include "TestGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reads the data row numbers from the first visible() slots of aView only, so unset slots beyond
// them never enter the result.
std::vector<long> viewOf(const TreeRows &tree)
{
    std::vector<long> shown;
    for (long i = 0; i < tree.visible(); ++i)
        shown.push_back(tree.aView[size_t(i)].n);
    return shown;
}

// Which rows should be visible: every node above a row expanded.
std::vector<long> expectedView(const TreeRows &tree)
{
    std::vector<long> shown;
    std::vector<std::pair<int, bool>> parents;  // level, expanded of the open nodes above
    // Rebuilds the expected view from aState alone, walking data rows 1..rows() with a stack of
    // the enclosing nodes' levels and expanded flags. A row is listed only if every entry on the
    // stack is expanded, so rows with an empty stack are always shown.
    for (long r = 1; r <= tree.rows(); ++r) {
        const TreeState &s = tree.aState[size_t(r - 1)];
        // An entry of the same or a deeper level than this row belongs to a finished subtree, not
        // to an ancestor. In sixRows with A collapsed, row 6 (C, level 0) pops both B and A, so C
        // is listed although A is closed.
        while (!parents.empty() && parents.back().first >= s.level)
            parents.pop_back();
        if (std::all_of(parents.begin(), parents.end(), [](auto &p) { return p.second; }))
            shown.push_back(r);
        // A node is tested before its own entry is pushed, so a collapsed node stays visible and
        // only the rows below it are hidden.
        if (s.isNode())
            parents.push_back({s.level, s.expanded});
    }
    return shown;
}

void expectInvariants(const TreeRows &tree, const List &rows)
{
    // Checks the tree against the rows it was built from: the view rises strictly, its used length
    // equals aView's size less nHidden, and it matches the stack-based rebuild.
    EXPECT_EQ(tree.rows(), long(rows.size()));
    const auto shown = viewOf(tree);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(long(tree.aView.size()) - tree.nHidden, long(shown.size()));
    EXPECT_EQ(shown, expectedView(tree));
    // After the first collapse below, 4 of the 6 slots must be unset.
    for (size_t i = size_t(tree.visible()); i < tree.aView.size(); ++i)
        EXPECT_FALSE(tree.aView[i].isSet()) << "slot " << i << " after the view is used";
}

// A: level 0, collapsed; a list; B: level 1; two lists; C: level 0.
List sixRows()
{
    return {textRow(0, "A"), dataRow("a1"), textRow(1, "B"), dataRow("b1"), dataRow("b2"), textRow(0, "C")};
}

Value collapsedFirst()
{
    // A states list with a pair only for row 1: its first value matches that row's level (0), and
    // false marks it collapsed. Rows without an entry behave as open in the tests below.
    return Value(List{Value(List{Value(0), Value(false)})});
}

TEST(TreeRows, SixRowsWithTheFirstNodeCollapsedExpandAndCollapseAgain)
{
    const List rows = sixRows();
    TreeRows tree;
    tree.build(rows, collapsedFirst());
    // A's four rows below it are hidden; aView keeps one slot per row (6), with nHidden counting
    // the 4 unused ones.
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 6}));
    EXPECT_EQ(tree.nHidden, 4);
    EXPECT_EQ(tree.aView.size(), 6u);
    expectInvariants(tree, rows);

    // The node is given both as a data index and as its current view position.
    EXPECT_TRUE(tree.expand(DataIndex(1), ViewPos(1)));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tree.nHidden, 0);
    expectInvariants(tree, rows);

    EXPECT_TRUE(tree.collapse(DataIndex(1), ViewPos(1)));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 6}));
    EXPECT_EQ(tree.nHidden, 4);
    expectInvariants(tree, rows);
    EXPECT_EQ(tree.row2View(DataIndex(6)), ViewPos(2));
    // Row 3 is hidden under A, so it maps to an unset ViewPos.
    EXPECT_EQ(tree.row2View(DataIndex(3)), ViewPos());
}

TEST(TreeRows, ExpandingAnOuterNodeKeepsACollapsedInnerNodesChildrenHidden)
{
    const List rows = sixRows();
    TreeRows tree;
    // A collapsed, B collapsed.
    tree.build(rows, Value(List{Value(List{Value(0), Value(false)}), Value(), Value(List{Value(1), Value(false)})}));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 6}));
    tree.expand(DataIndex(1), ViewPos(1));
    // Expanding A reveals a1 and B only: B is still collapsed, so b1 and b2 stay hidden until B
    // itself is expanded.
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 2, 3, 6}));
    expectInvariants(tree, rows);
    tree.expand(DataIndex(3), ViewPos(3));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 2, 3, 4, 5, 6}));
    expectInvariants(tree, rows);
}

TEST(TreeRows, HiddenNodesAreOnlyMarked)
{
    const List rows = sixRows();
    TreeRows tree;
    tree.build(rows, collapsedFirst());
    // B is hidden under A: collapsing it changes no view, but A's expansion then keeps
    // B's rows out.
    EXPECT_FALSE(tree.collapse(DataIndex(3), tree.row2View(DataIndex(3))));
    EXPECT_TRUE(tree.isCollapsed(DataIndex(3)));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 6}));
    tree.expand(DataIndex(1), ViewPos(1));
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 2, 3, 6}));
}

TEST(TreeRows, NodeAfterACollapsedNodeOfTheSameLevelIsVisible)
{
    const List rows{textRow(0, "A"), textRow(0, "C"), dataRow("c1")};
    TreeRows tree;
    tree.build(rows, collapsedFirst());
    // C follows A at the same level, so it is not A's child: collapsing A hides nothing and all
    // three rows stay shown.
    EXPECT_EQ(viewOf(tree), (std::vector<long>{1, 2, 3}));
    expectInvariants(tree, rows);
}

TEST(TreeRows, TextLevelsWhenLoadedAndWhenInserted)
{
    struct Case { std::string text; int loaded; int inserted; };
    const Case cases[] = {
        {std::string(1, '\0') + "x", 0, 0},
        {"\x05node", 5, 5},
        {"\x1f", 31, 31},
        {"Printable", TreeState::leafLevel, 1},
        {" blank", TreeState::leafLevel, 1},
        {"", TreeState::leafLevel, 1},
    };
    // In these cases a leading control character is the level both when loaded and when inserted
    // ("\x05node" gives 5). Text starting with a printable character, a space or nothing loads as
    // a leaf but is inserted at level 1.
    for (const Case &c : cases) {
        EXPECT_EQ(loadedTextLevel(c.text), c.loaded) << c.text;
        EXPECT_EQ(insertedTextLevel(c.text), c.inserted) << c.text;
        TreeRows tree;
        tree.build(List{Value(c.text)}, Value());
        EXPECT_EQ(tree.aState[0].level, c.loaded);
        // Inserting at data index 1 puts the new row first, so aState[0] now holds the inserted
        // row's state.
        tree.insert(DataIndex(1), Value(c.text));
        EXPECT_EQ(tree.aState[0].level, c.inserted);
    }
}

// Each case: the tree's states, then one insert (+ data index) or delete (- data
// index) on seven rows (the six above and a list under C). The view must stay sorted,
// its length less the hidden rows must equal what is shown, and, where the new row's
// place leaves no doubt, the view must be what the states say.
TEST(TreeRows, InsertAndDeleteKeepTheViewInStep)
{
    struct Case { const char *name; Value states; long op; Value row; bool checkStates; };
    const Value allOpen;
    const Value aCollapsed = collapsedFirst();
    // Only row 6 (C) has a state, and it is collapsed, so row 7, the list under C, is hidden.
    const Value cCollapsed = Value(List{Value(), Value(), Value(), Value(), Value(), Value(List{Value(0), Value(false)})});
    const Case cases[] = {
        {"insert before the first row", allOpen, 1, dataRow("n"), true},
        {"insert in the middle", allOpen, 3, dataRow("n"), true},
        {"append", allOpen, 8, dataRow("n"), true},
        {"insert a node", allOpen, 4, textRow(1, "N"), true},
        {"insert a printable text (level 1)", allOpen, 2, Value("Texto"), true},
        {"insert at a visible node after a collapsed one", aCollapsed, 6, dataRow("n"), false},
        {"insert under the last collapsed node goes in hidden", cCollapsed, 7, dataRow("n"), true},
        {"delete the first row", allOpen, -1, {}, true},
        {"delete in the middle", allOpen, -4, {}, true},
        {"delete the last row", allOpen, -7, {}, true},
        {"delete a visible node after a collapsed one (its rows change parent)", aCollapsed, -6, {}, false},
        {"delete a hidden row", aCollapsed, -4, {}, true},
        {"delete a hidden last row", cCollapsed, -7, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        List rows = sixRows();
        rows.push_back(dataRow("c1"));
        TreeRows tree;
        tree.build(rows, c.states);
        const long shownBefore = tree.visible();
        if (c.op > 0) {
            const bool hidden = tree.insert(DataIndex(c.op), c.row);
            // Mirrors the insert in the plain list: data index 8 on seven rows appends, and the
            // min keeps the iterator inside the list.
            rows.insert(rows.begin() + std::min<long>(c.op - 1, long(rows.size())), c.row);
            EXPECT_EQ(tree.visible(), shownBefore + (hidden ? 0 : 1));
            // Only an insert at row 7 with C collapsed lands under a closed node, so only that
            // case may report hidden. In that case the visible count does not grow.
            EXPECT_EQ(hidden, c.op == 7 && c.states == cCollapsed);
        } else {
            // Visibility is read before remove, since afterwards the same data index names the
            // next row.
            const bool wasShown = tree.row2View(DataIndex(-c.op)).isSet();
            tree.remove(DataIndex(-c.op));
            rows.erase(rows.begin() + (-c.op - 1));
            EXPECT_EQ(tree.visible(), shownBefore - (wasShown ? 1 : 0));
        }
        const auto shown = viewOf(tree);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
        EXPECT_EQ(long(tree.aView.size()) - tree.nHidden, long(shown.size()));
        EXPECT_EQ(tree.rows(), long(rows.size()));
        if (c.checkStates) {
            EXPECT_EQ(shown, expectedView(tree));
        }
    }
}

}  // namespace
