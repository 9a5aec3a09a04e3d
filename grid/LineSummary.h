#pragma once
// The text that the change register keeps of a document's line changes:
//
//   Lineas (Articulo|Cantidad):
//   +|ART1|2            an added line
//   <|ART2|1            a changed line as it was ...
//   >|ART2|3            ... and as it is
//   -|ART3|5            a deleted line
//
// A text above 1 MiB is cut, ending with CR LF and "...".
#include "common/Value.h"

#include <string>
#include <vector>

namespace LineSummaryWords {
inline constexpr size_t limit = 1048576;
inline constexpr const char *cutMark = "\r\n...";
}

// For each row: CR LF, odd or even by the row's position, then "|" and the row's value at
// each of the columns (1-based positions in the row), as text.
std::string DETALLELINEAS(const std::string &odd, const std::string &even, const List &rows,
                          const std::vector<int> &columns);

struct SummaryColumn
{
    int cell = 0;  // 1-based position in the row
    std::string title;
};

// rows: the grid's rows now; original: as loaded or last saved; deleted: stored numbers of
// the deleted lines. Empty when nothing changed or there is no column to show.
std::string lineSummary(const List &rows, const List &original, const std::vector<double> &deleted,
                        const std::vector<SummaryColumn> &columns, const std::string &title);
