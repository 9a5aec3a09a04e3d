#include "data/DocumentSalvage.h"

#include "common/ErrorObject.h"
#include "data/DataSource.h"

#include <algorithm>
#include <set>

namespace {

struct DocumentTables
{
    const char *headers;
    const char *lines;
};
constexpr DocumentTables pending{"Documentos", "Lineas"}, sent{"Enviados", "EnviadosLineas"};
constexpr DocumentTables both[] = {pending, sent};

// The table that, for rows of `table`, tells whose they are: the lines of a header table,
// the headers of a lines table; none for another table.
const char *partnerOf(const std::string &table)
{
    for (const DocumentTables &tables : both) {
        if (table == tables.headers)
            return tables.lines;
        if (table == tables.lines)
            return tables.headers;
    }
    return nullptr;
}

// Lines deleted from a pending document, kept so that their numbers are never given again. Their
// rows have the lines' columns; a page that a document's own table fits goes to that table:
// lines left out of a document would be lost from it, while a deleted line kept out of this
// table only makes a later send more careful.
constexpr const char *deletedLines = "LineasBorradas";

bool isSentTable(const std::string &table)
{
    return table == sent.headers || table == sent.lines;
}

// The document numbers of the rows, by the column Numero of the table they would go to (its
// row id where Numero is the table's integer key).
std::set<double> numbersOf(TDataSource &copy, const std::string &table, const std::vector<int64_t> &rowIds,
                           const Rows &rows)
{
    std::set<double> numbers;
    const Rows columns = copy.QueryArray("PRAGMA table_info(\"" + table + "\")");
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].at(1).text() != "Numero")
            continue;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (c < rows[r].size() && rows[r][c].isNumber())
                numbers.insert(rows[r][c].number());
            else if (c < rows[r].size() && rows[r][c].isNil() && r < rowIds.size())
                numbers.insert(double(rowIds[r]));
        }
    }
    return numbers;
}

// How many of the numbers the partner table of `table` already holds.
long evidenceFor(TDataSource &copy, const std::string &table, const std::set<double> &numbers)
{
    const char *partner = partnerOf(table);
    long found = 0;
    silentBlock([&] {
        if (!partner || !copy.File(partner))
            return;
        for (const double number : numbers)
            if (copy.QueryValue(std::string("SELECT Count(*) FROM \"") + partner + "\" WHERE Numero=?", 0, {number})
                    .number() > 0)
                ++found;
    });
    return found;
}

}  // namespace

std::string placeDocumentRows(TDataSource &copy, const std::vector<std::string> &fitting,
                              const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound)
{
    std::vector<std::string> candidates = fitting;
    if (candidates.size() > 1)
        std::erase(candidates, std::string(deletedLines));
    if (candidates.size() == 1)
        return candidates.front();
    const bool documentTablesOnly = std::all_of(candidates.begin(), candidates.end(),
                                                [](const std::string &table) { return partnerOf(table) != nullptr; });
    if (!documentTablesOnly)
        return {};
    std::string best;
    long bestEvidence = 0;
    bool tied = false;
    for (const std::string &table : candidates) {
        const long evidence = evidenceFor(copy, table, numbersOf(copy, table, rowIds, rows));
        if (evidence > bestEvidence) {
            best = table;
            bestEvidence = evidence;
            tied = false;
        } else if (evidence > 0 && evidence == bestEvidence) {
            tied = true;
        }
    }
    if (!best.empty() && !tied)
        return best;
    if (!lastRound)
        return {};
    const auto sentTable = std::find_if(candidates.begin(), candidates.end(), isSentTable);
    return sentTable == candidates.end() ? std::string() : *sentTable;
}

RebuiltHeaders rebuildLostHeaders(TDataSource &db)
{
    RebuiltHeaders rebuilt;
    for (const DocumentTables &tables : both) {
        if (!db.File(tables.headers) || !db.File(tables.lines))
            continue;
        const std::string headers = tables.headers, lines = tables.lines;
        db.Execute("INSERT INTO " + headers + "(Numero,Fecha,Hora) SELECT l.Numero,l.Fecha,l.Hora FROM " + lines +
                   " l WHERE l.Numero IS NOT NULL AND NOT EXISTS(SELECT 1 FROM " + headers +
                   " d WHERE d.Numero=l.Numero) AND l.rowid=(SELECT min(f.rowid) FROM " + lines +
                   " f WHERE f.Numero=l.Numero)");
        const long count = long(db.QueryValue("SELECT changes()", 0).number());
        (&tables == &both[0] ? rebuilt.pending : rebuilt.sent) = count;
    }
    return rebuilt;
}
