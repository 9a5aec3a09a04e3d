/*
 * Keeps one pair per row id: take creates it the first time a row is seen and afterwards returns
 * the current version, start sets both versions outright, and write stores only the changed ones.
 */
#include "stock/WalkedLines.h"

#include "stock/StockLineStore.h"

StockLine &WalkedLines::take(StockLine read)
{
    const int64_t rowId = read.rowId;
    // A later read of the same row is dropped in favour of the version already walked; the
    // returned reference stays valid as long as the map does, since map nodes never move.
    auto found = m_lines.find(rowId);
    if (found == m_lines.end()) {
        StockLine now = read;
        found = m_lines.emplace(rowId, std::make_pair(std::move(read), std::move(now))).first;
    }
    return found->second.second;
}

void WalkedLines::start(const StockLine &read, const StockLine &now)
{
    m_lines.insert_or_assign(read.rowId, std::make_pair(read, now));
}

void WalkedLines::write(const StockLineStore &store) const
{
    // Lines whose figures match the ones read are not written.
    for (const auto &[rowId, versions] : m_lines)
        if (!versions.second.sameFigures(versions.first))
            store.writeFigures(versions.second);
}
