#pragma once
// What a repair does for the captured documents: the rows found on pages that no tree of
// the damaged file reaches go with their documents, and lines whose document is lost get
// a header again, so that nothing read stays out of sight.
#include "common/Value.h"

#include <cstdint>
#include <string>
#include <vector>

class TDataSource;

// The placer of the repair's page-by-page copy (OrphanPlacer, SalvageCopy.h). Pending and sent
// documents, and their lines, have the same columns: a page of lines goes with the table whose
// documents hold their numbers, a page of documents with the table whose lines name them.
// With nothing to go by, the sent tables are chosen: a document kept among the sent ones is
// not sent to the server a second time. The lines deleted from pending documents take a page
// only when no other table fits it. Any other table takes the page when it is the only one it
// fits.
std::string placeDocumentRows(TDataSource &copy, const std::vector<std::string> &candidates,
                              const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound);

// Gives each number of the lines without a document a document again, with the date and
// time of its first line; the count of pending and of sent documents so rebuilt.
struct RebuiltHeaders
{
    long pending = 0;
    long sent = 0;
};
RebuiltHeaders rebuildLostHeaders(TDataSource &db);
