#pragma once
// The tree of an array grid: one state (level, expanded) per row of the data and the
// view, the data indexes of the rows that can be shown, in order. Levels 0 to 31 are
// nodes (0 the outermost), 32 is a leaf; a row is shown when every node above it is
// expanded. The view keeps one slot per row it was built for: its first visible()
// entries are used and the rest are empty, so that its length less the hidden count
// always equals the number of rows that can be shown.
#include "common/Value.h"
#include "grid/core/GridPosition.h"

#include <vector>

struct TreeState
{
    static constexpr int leafLevel = 32;
    int level = leafLevel;
    bool expanded = true;

    bool isNode() const { return level < leafLevel; }
    friend bool operator==(const TreeState &, const TreeState &) = default;
};

// The level a text row takes when it is loaded: the code of its first character when
// below 32, otherwise a leaf; an empty text has no first character and is a leaf.
int loadedTextLevel(const std::string &text);
// The level a text row takes when it is inserted: the code of its first character when
// below 32, otherwise 1.
int insertedTextLevel(const std::string &text);

class TreeRows
{
public:
    std::vector<DataIndex> aView;
    std::vector<TreeState> aState;  // aState[i] belongs to data index i + 1
    long nHidden = 0;

    // Builds the tree of rows with the states given (a list of {level, expanded} pairs,
    // or none: every row expanded).
    void build(const List &rows, const Value &states);
    void clear();

    long visible() const { return long(aView.size()) - nHidden; }
    long rows() const { return long(aState.size()); }
    // The view position of a data index, found by a binary search; 0 when hidden.
    ViewPos row2View(DataIndex row) const;
    // The data index shown at a view position; 0 outside the view.
    DataIndex view2Row(ViewPos pos) const;
    const TreeState *state(DataIndex row) const;
    bool isCollapsed(DataIndex row) const;

    // Each gives whether a shown node changed its state (the view is then rebuilt).
    bool expand(DataIndex row, ViewPos pos);
    bool collapse(DataIndex row, ViewPos pos);
    // A new row at data index row (1..rows() + 1). Returns whether it went in hidden.
    bool insert(DataIndex row, const Value &data);
    void remove(DataIndex row);

private:
    long visibleIndex(DataIndex atLeast) const;  // first used slot with an index >= atLeast, or visible()
};
