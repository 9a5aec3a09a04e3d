/*
 * Tracks which data rows of a tree are shown. aState holds a level and an expanded flag for each
 * data row. The first visible() slots of aView list the data indexes of the shown rows in
 * increasing order, followed by nHidden empty slots. build fills both, expand and collapse move
 * rows between the shown slots and the empty ones, and insert and remove renumber the shown
 * indexes. row2View and visibleIndex search that increasing order by bisection.
 */
#include "grid/core/TreeRows.h"

#include <algorithm>
#include <array>

int loadedTextLevel(const std::string &text)
{
    // A text row carries its level in the code of its first character. Empty text, or a code of
    // leafLevel or more, makes a leaf.
    if (text.empty())
        return TreeState::leafLevel;
    const unsigned char code = static_cast<unsigned char>(text[0]);
    return code < TreeState::leafLevel ? code : TreeState::leafLevel;
}

int insertedTextLevel(const std::string &text)
{
    if (text.empty())
        return 1;
    const unsigned char code = static_cast<unsigned char>(text[0]);
    return code < TreeState::leafLevel ? code : 1;
}

namespace {

TreeState suppliedState(const Value &states, size_t index)
{
    TreeState state;
    // Each state is a {level, expanded} pair. A missing or malformed pair keeps the defaults, and
    // the level is clamped to 0..leafLevel.
    if (!states.isList() || index >= states.size())
        return state;
    const Value pair = states.at(index);
    if (!pair.isList())
        return state;
    if (pair.at(0).isNumber())
        state.level = std::clamp(int(pair.at(0).number()), 0, TreeState::leafLevel);
    if (pair.at(1).isLogical())
        state.expanded = pair.at(1).logical();
    return state;
}

}  // namespace

void TreeRows::clear()
{
    aView.clear();
    aState.clear();
    nHidden = 0;
}

void TreeRows::build(const List &rows, const Value &states)
{
    aView.assign(rows.size(), DataIndex());
    aState.assign(rows.size(), TreeState());
    nHidden = 0;
    std::array<bool, TreeState::leafLevel> open;
    open.fill(true);
    auto allOpen = [&open](int count) { return std::all_of(open.begin(), open.begin() + count, [](bool o) { return o; }); };
    bool shown = true;
    int previous = 0;
    size_t slot = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TreeState state = suppliedState(states, i);
        if (rows[i].isText())
            state.level = loadedTextLevel(rows[i].text());
        // Back at or above the previous row's level, the node's own visibility depends only on the
        // open flags of the shallower levels.
        if (state.isNode() && state.level <= previous) {
            open[state.level] = state.expanded;
            shown = allOpen(state.level);
        }
        if (shown)
            aView[slot++] = DataIndex(long(i) + 1);
        else
            ++nHidden;
        previous = state.level;
        if (state.isNode()) {
            open[state.level] = state.expanded;
            // The rows after a node are shown only while every level down to the node's own is
            // open. A collapsed node, two leaves under it, an expanded sibling node and one leaf
            // give aView {1, 4, 5, 0, 0} with nHidden 2.
            shown = allOpen(state.level + 1);
        }
        aState[i] = state;
    }
}

ViewPos TreeRows::row2View(DataIndex row) const
{
    const auto end = aView.begin() + visible();
    const auto found = std::lower_bound(aView.begin(), end, row);
    if (found == end || *found != row)
        return ViewPos();
    return ViewPos(long(found - aView.begin()) + 1);
}

DataIndex TreeRows::view2Row(ViewPos pos) const
{
    if (pos.n < 1 || pos.n > visible())
        return DataIndex();
    return aView[pos.n - 1];
}

const TreeState *TreeRows::state(DataIndex row) const
{
    if (row.n < 1 || row.n > rows())
        return nullptr;
    return &aState[row.n - 1];
}

bool TreeRows::isCollapsed(DataIndex row) const
{
    const TreeState *s = state(row);
    return s && !s->expanded;
}

bool TreeRows::expand(DataIndex row, ViewPos pos)
{
    if (pos.n >= 1 && pos.n <= visible()) {
        const DataIndex node = aView[pos.n - 1];
        TreeState &nodeState = aState[node.n - 1];
        if (nodeState.expanded)
            return false;
        nodeState.expanded = true;
        const long stop = pos.n < visible() ? aView[pos.n].n : rows() + 1;
        std::vector<DataIndex> shown;
        for (long r = node.n + 1; r < stop; ++r) {
            shown.push_back(DataIndex(r));
            const TreeState &s = aState[r - 1];
            if (s.isNode() && !s.expanded) {
                // Rows deeper than a collapsed sub-node stay hidden: r moves to the last of them,
                // so the loop's step lands past that sub-tree.
                while (r + 1 < stop && aState[r].level > s.level)
                    ++r;
            }
        }
        // The shown rows take the empty slots at the end of the view.
        const long count = std::min<long>(long(shown.size()), nHidden);
        aView.insert(aView.begin() + pos.n, shown.begin(), shown.begin() + count);
        aView.resize(aView.size() - count);
        nHidden -= count;
        return true;
    }
    // A node that is not on screen only gets its flag set; the view does not change, and false is
    // answered.
    if (TreeState *s = const_cast<TreeState *>(state(row)))
        s->expanded = true;
    return false;
}

bool TreeRows::collapse(DataIndex row, ViewPos pos)
{
    if (pos.n >= 1 && pos.n <= visible()) {
        const DataIndex node = aView[pos.n - 1];
        TreeState &nodeState = aState[node.n - 1];
        if (!nodeState.expanded || !nodeState.isNode())
            return false;
        nodeState.expanded = false;
        long last = pos.n;  // slots pos.n .. last - 1 (0-based) leave the view
        // Every following shown row deeper than the node leaves the view and becomes an empty slot
        // at the end.
        while (last < visible() && aState[aView[last].n - 1].level > nodeState.level)
            ++last;
        const long count = last - pos.n;
        aView.erase(aView.begin() + pos.n, aView.begin() + last);
        aView.insert(aView.end(), size_t(count), DataIndex());
        nHidden += count;
        return true;
    }
    if (TreeState *s = const_cast<TreeState *>(state(row)))
        s->expanded = false;
    return false;
}

// Answers the 0-based slot of the first shown row at or after atLeast, or visible() when there is
// none.
long TreeRows::visibleIndex(DataIndex atLeast) const
{
    const auto end = aView.begin() + visible();
    return long(std::lower_bound(aView.begin(), end, atLeast) - aView.begin());
}

bool TreeRows::insert(DataIndex row, const Value &data)
{
    const bool appending = row.n > rows();
    const long slot = appending ? visible() : visibleIndex(row);
    bool hidden = false;
    // When no shown row follows the new row's place inside the data, the new row stays hidden in a
    // new empty slot. Otherwise the later shown rows move up one index, and the new row goes in
    // front of them.
    if (!appending && slot >= visible()) {
        hidden = true;
        ++nHidden;
        aView.push_back(DataIndex());
    } else {
        for (long i = slot; i < visible(); ++i)
            aView[i] = aView[i] + 1;
        aView.insert(aView.begin() + slot, row);
    }
    TreeState state;
    state.level = data.isText() ? insertedTextLevel(data.text()) : TreeState::leafLevel;
    aState.insert(aState.begin() + std::min(row.n - 1, rows()), state);
    return hidden;
}

void TreeRows::remove(DataIndex row)
{
    if (row.n < 1 || row.n > rows())
        return;
    const long slot = visibleIndex(row);
    // A hidden row has no slot to erase, but the shown rows after it are still renumbered down by
    // one.
    if (slot < visible() && aView[slot] == row)
        aView.erase(aView.begin() + slot);
    for (long i = slot; i < visible(); ++i)
        aView[i] = aView[i] - 1;
    aState.erase(aState.begin() + (row.n - 1));
}
