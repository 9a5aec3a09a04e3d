#pragma once
// The lines that one call of the engine walks, each as read and as it stands now. A later
// walk of the call sees what an earlier one changed (the new quantity of an inventory line
// for the article's walk), and each changed line is written once, at the end, with one
// statement.
#include "stock/StockLine.h"

#include <cstdint>
#include <map>
#include <utility>

class StockLineStore;

class WalkedLines
{
public:
    // The line as it stands now: the version an earlier walk left, or the line as read.
    StockLine &take(StockLine read);
    // The line starts from other values than those stored (the applied or removed line).
    void start(const StockLine &read, const StockLine &now);
    // Writes every line that differs from the one read.
    void write(const StockLineStore &store) const;

private:
    std::map<int64_t, std::pair<StockLine, StockLine>> m_lines;  // by row id: as read, now
};
