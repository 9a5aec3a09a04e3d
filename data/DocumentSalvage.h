#pragma once
// What a repair does for the captured documents: the rows found on pages that no tree of
// the damaged file reaches go with their documents, and lines whose document is lost get
// a header again, so that nothing read stays out of sight.
#include "common/Value.h"
#include "data/SalvageCopy.h"

#include <cstdint>
#include <string>
#include <vector>

class TDataSource;

// The rows the placer kept where they change nothing because nothing in them, nor in the
// rows placed before, told their table: lines that may be live lines kept among the deleted
// ones (never sent), and headers that may be of sent documents kept among the pending ones
// (their send asks the server first). And lines that the deleted lines did not take, a row
// under their number being there already: the live line beside what it held before a price or
// a state was typed on it, kept as the live line, though nothing told which of the two is live.
struct UndecidedRows
{
    long linesKeptDeleted = 0;
    long documentsKeptPending = 0;
    long linesMayHaveSwapped = 0;
};

// The placer of the repair's page-by-page copy (OrphanPlacer, SalvageCopy.h). Pending and sent
// documents, and their lines, have the same columns, and so have the lines deleted from
// pending documents. A page of lines goes with the table whose own index still points to its
// rows, otherwise with the documents that hold their numbers (pending or sent); a page of
// pending lines that shares line numbers with another page (a live line and what it held
// before a price was typed) by the later save; a page of headers with the lines that name
// them. A pending line is never taken for a live one when it may be a deleted one; a header is
// never taken for a sent one when it may be pending. Any other table takes the page when it is
// the only one it fits. What was kept without anything to go by is counted in `undecided`,
// which must outlive the placer.
OrphanPlacer documentRowsPlacer(UndecidedRows &undecided);

// Gives each number of the lines without a document a document again, with the date and
// time of its first line (the deleted lines of a pending document tell its number as well);
// the count of pending and of sent documents so rebuilt. A rebuilt header's type is what its
// lines still tell (states are kept only in gift lists); otherwise it stays empty, for the
// person to choose when the document is first opened.
struct RebuiltHeaders
{
    long pending = 0;
    long sent = 0;
    long withoutType = 0;  // pending documents whose type nothing told
};
RebuiltHeaders rebuildLostHeaders(TDataSource &db);
