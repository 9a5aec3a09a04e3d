#pragma once
// Row positions of the grid come in two kinds that must not be mixed up: a view
// position counts the lines that can be shown (rows under collapsed tree nodes are
// not among them), a data index counts the rows of the source. Both are 1-based and
// 0 means "none". Each is its own type, so one cannot be passed for the other.
#include <compare>

template <class Kind>
struct GridPosition
{
    long n = 0;

    constexpr GridPosition() = default;
    constexpr explicit GridPosition(long value) : n(value) {}

    constexpr bool isSet() const { return n > 0; }
    constexpr GridPosition operator+(long step) const { return GridPosition(n + step); }
    constexpr GridPosition operator-(long step) const { return GridPosition(n - step); }
    constexpr long operator-(GridPosition other) const { return n - other.n; }
    friend constexpr auto operator<=>(GridPosition, GridPosition) = default;
};

struct ViewKind;
struct DataKind;
using ViewPos = GridPosition<ViewKind>;
using DataIndex = GridPosition<DataKind>;
