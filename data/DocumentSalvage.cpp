#include "data/DocumentSalvage.h"

#include "common/ErrorObject.h"
#include "data/DataSource.h"
#include "data/PageSalvage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

struct DocumentTables
{
    const char *headers;
    const char *lines;
};
constexpr DocumentTables pending{"Documentos", "Lineas"}, sent{"Enviados", "EnviadosLineas"};
constexpr DocumentTables both[] = {pending, sent};

// Lines deleted from a pending document, kept so that their numbers are never given again and
// a later send knows them. Their rows are the live lines' rows, moved: nothing in a row tells
// one from the other.
constexpr const char *deletedLines = "LineasBorradas";

bool isHeaderTable(const std::string &table)
{
    return table == pending.headers || table == sent.headers;
}

bool isLinesTable(const std::string &table)
{
    return table == pending.lines || table == sent.lines || table == deletedLines;
}

bool among(const std::vector<std::string> &tables, const char *table)
{
    return std::find(tables.begin(), tables.end(), table) != tables.end();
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

// How many of the numbers any of the tables already holds.
long foundIn(TDataSource &copy, std::initializer_list<const char *> tables, const std::set<double> &numbers)
{
    long found = 0;
    silentBlock([&] {
        for (const double number : numbers) {
            for (const char *table : tables) {
                if (copy.File(table) &&
                    copy.QueryValue(std::string("SELECT Count(*) FROM \"") + table + "\" WHERE Numero=?", 0, {number})
                            .number() > 0) {
                    ++found;
                    break;
                }
            }
        }
    });
    return found;
}

// How many of the rows an index of the table still points to, with their own values as its
// keys: rows that are the table's own, whatever other table has the same columns.
long indexedIn(TDataSource &copy, const PageSalvage &salvage, const std::string &table,
               const std::vector<int64_t> &rowIds, const Rows &rows)
{
    long found = 0;
    for (const SalvagedIndex &index : salvage.indexes()) {
        if (index.table != table || index.keys.empty())
            continue;
        // The index's columns, as the copy's own index of the same name has them.
        std::vector<size_t> columns;
        silentBlock([&] {
            for (const Row &column : copy.QueryArray("PRAGMA index_info(\"" + index.name + "\")"))
                columns.push_back(size_t(column.at(1).number()));
        });
        if (columns.empty())
            continue;
        long matching = 0;
        for (size_t r = 0; r < rows.size() && r < rowIds.size(); ++r) {
            const auto entry = index.keys.find(rowIds[r]);
            if (entry == index.keys.end() || entry->second.size() != columns.size())
                continue;
            bool same = true;
            for (size_t k = 0; k < columns.size() && same; ++k)
                same = columns[k] < rows[r].size() && rows[r][columns[k]].toString() == entry->second[k].toString();
            matching += same ? 1 : 0;
        }
        found = std::max(found, matching);
    }
    return found;
}

// The one candidate whose indexes point to the rows, when only one does.
std::string toldByIndexes(TDataSource &copy, const PageSalvage &salvage, const std::vector<std::string> &candidates,
                          const std::vector<int64_t> &rowIds, const Rows &rows)
{
    std::string told;
    for (const std::string &table : candidates) {
        if (indexedIn(copy, salvage, table, rowIds, rows) == 0)
            continue;
        if (!told.empty())
            return {};
        told = table;
    }
    return told;
}

// A page of headers: pending when lines of pending documents name them (live or deleted), sent
// when only sent lines do; with nothing to go by, pending, so that a send asks the server before
// it sends the document again, where a document taken for sent would never be sent.
std::string placeHeaders(TDataSource &copy, const std::vector<std::string> &candidates,
                         const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound, UndecidedRows &undecided)
{
    const std::set<double> numbers = numbersOf(copy, candidates.front(), rowIds, rows);
    const bool pendingLines = foundIn(copy, {pending.lines, deletedLines}, numbers) > 0;
    const bool sentLines = foundIn(copy, {sent.lines}, numbers) > 0;
    if (!pendingLines && sentLines)
        return sent.headers;
    if (!pendingLines && !lastRound)
        return {};
    if (!pendingLines)
        undecided.documentsKeptPending += long(rows.size());
    return pending.headers;
}

// Where the index of a column of the lines' table stands, by the column's name.
size_t columnOf(const Rows &columns, const char *name)
{
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].at(1).text() == name)
            return c;
    return columns.size();
}

using LineKey = std::pair<double, double>;  // Numero, NLinea

// What the row of a line says of it: its key, and when it was last saved.
struct LineColumns
{
    size_t numero, nLinea, fecha, hora;
    explicit LineColumns(const Rows &columns)
        : numero(columnOf(columns, "Numero")), nLinea(columnOf(columns, "NLinea")), fecha(columnOf(columns, "Fecha")),
          hora(columnOf(columns, "Hora"))
    {
    }
    std::optional<LineKey> key(const Row &row) const
    {
        if (numero >= row.size() || nLinea >= row.size() || !row[numero].isNumber() || !row[nLinea].isNumber())
            return std::nullopt;
        return LineKey{row[numero].number(), row[nLinea].number()};
    }
    // The date and time of the last save, as text that sorts as they do.
    std::string saved(const Row &row) const
    {
        return (fecha < row.size() ? row[fecha].toString() : std::string()) + " " +
               (hora < row.size() ? row[hora].toString() : std::string());
    }
};

// What the rows' keys tell of a page of pending lines. A line's number is never given twice in
// its document, and a deleted line is never live, so two rows under one key are a live line and
// what it held before a price or a state was typed on it: the two pages are of the two tables.
// The live row is the one saved later, or the one beside a row already kept as live.
enum class PairTells { Nothing, Live, Former };

PairTells toldByPairs(TDataSource &copy, const PageSalvage &salvage, const std::vector<std::string> &candidates,
                      const Rows &rows)
{
    const LineColumns columns(copy.QueryArray("PRAGMA table_info(\"" + candidates.front() + "\")"));
    std::map<LineKey, const Row *> page;
    for (const Row &row : rows)
        if (const auto key = columns.key(row))
            page.emplace(*key, &row);
    long later = 0, earlier = 0;
    for (const OrphanLeaf &leaf : salvage.orphanLeaves()) {
        if (&leaf.rows == &rows)
            continue;
        for (const Row &row : leaf.rows) {
            const auto key = columns.key(row);
            const auto mate = key ? page.find(*key) : page.end();
            if (mate == page.end() || row.size() != mate->second->size())
                continue;
            const std::string mine = columns.saved(*mate->second), theirs = columns.saved(row);
            later += mine > theirs ? 1 : 0;
            earlier += mine < theirs ? 1 : 0;
        }
    }
    silentBlock([&] {
        if (!copy.File(pending.lines))
            return;
        const std::string liveUnderKey =
            std::string("SELECT Count(*) FROM ") + pending.lines + " WHERE Numero=? AND NLinea=?";
        for (const auto &[key, row] : page)
            if (copy.QueryValue(liveUnderKey, 0, {key.first, key.second}).number() > 0)
                ++earlier;
    });
    if (later > 0 && earlier == 0)
        return PairTells::Live;
    if (earlier > 0 && later == 0)
        return PairTells::Former;
    return PairTells::Nothing;
}

// A page of lines: sent when only sent documents hold their numbers, otherwise lines of pending
// documents. Those are deleted lines unless the deleted lines' table cannot be theirs: a live
// line taken for a deleted one is only left out of the send, a deleted line taken for a live
// one would be sent as counted.
std::string placeLines(TDataSource &copy, const PageSalvage &salvage, const std::vector<std::string> &candidates,
                       const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound, UndecidedRows &undecided,
                       bool &keptDeleted)
{
    // The tables' own indexes, where they still read, tell their rows apart.
    if (std::string told = toldByIndexes(copy, salvage, candidates, rowIds, rows); !told.empty())
        return told;
    const std::set<double> numbers = numbersOf(copy, candidates.front(), rowIds, rows);
    const bool pendingHeaders = foundIn(copy, {pending.headers}, numbers) > 0;
    const bool sentHeaders = foundIn(copy, {sent.headers}, numbers) > 0;
    const bool maySend = among(candidates, sent.lines);
    if (maySend && !pendingHeaders && sentHeaders)
        return sent.lines;
    if (maySend && !pendingHeaders && !lastRound)
        return {};
    if (!among(candidates, deletedLines))
        return pending.lines;
    if (!among(candidates, pending.lines))
        return deletedLines;
    switch (toldByPairs(copy, salvage, candidates, rows)) {
    case PairTells::Live:
        return pending.lines;
    case PairTells::Former:
        return deletedLines;
    case PairTells::Nothing:
        break;
    }
    undecided.linesKeptDeleted += long(rows.size());
    keptDeleted = true;
    return deletedLines;
}

// A row the deleted lines did not take, another row being there under its key already: unless
// it is the same row again, one of the two is a live line and the other what it held before a
// price or a state was typed on it. Both are kept, the refused one as the live line, as nothing
// told which of the two is live (a page told by its saves or by the lines kept live goes where
// no row of the other page stands). pageKeptDeleted: whether the row's page was counted among
// the lines kept deleted.
std::string placeRefused(TDataSource &copy, const std::vector<std::string> &candidates, const std::string &refusedBy,
                         const Rows &rows, UndecidedRows &undecided, bool pageKeptDeleted)
{
    if (refusedBy != deletedLines || !among(candidates, pending.lines) || rows.size() != 1)
        return {};
    const Row &row = rows.front();
    const LineColumns columns(copy.QueryArray(std::string("PRAGMA table_info(\"") + deletedLines + "\")"));
    const auto key = columns.key(row);
    if (!key)
        return {};
    bool distinct = false;
    silentBlock([&] {
        const Params where{key->first, key->second};
        if (copy.QueryValue(std::string("SELECT Count(*) FROM ") + pending.lines + " WHERE Numero=? AND NLinea=?", 0,
                            where)
                .number() > 0)
            return;
        const Rows kept =
            copy.QueryArray(std::string("SELECT * FROM ") + deletedLines + " WHERE Numero=? AND NLinea=?", where);
        for (size_t c = 0; !kept.empty() && c < row.size() && c < kept.front().size() && !distinct; ++c)
            distinct = row[c].toString() != kept.front()[c].toString();
    });
    if (!distinct)
        return {};
    ++undecided.linesMayHaveSwapped;
    if (pageKeptDeleted)
        --undecided.linesKeptDeleted;
    return pending.lines;
}

std::string placeDocumentRows(TDataSource &copy, const PageSalvage &salvage, const std::vector<std::string> &candidates,
                              const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound,
                              const std::string &refusedBy, UndecidedRows &undecided, bool &lastKeptDeleted)
{
    // Refused rows are offered right after their page is copied.
    if (!refusedBy.empty())
        return placeRefused(copy, candidates, refusedBy, rows, undecided, lastKeptDeleted);
    lastKeptDeleted = false;
    if (candidates.size() == 1)
        return candidates.front();
    if (std::all_of(candidates.begin(), candidates.end(), isHeaderTable))
        return placeHeaders(copy, candidates, rowIds, rows, lastRound, undecided);
    if (std::all_of(candidates.begin(), candidates.end(), isLinesTable))
        return placeLines(copy, salvage, candidates, rowIds, rows, lastRound, undecided, lastKeptDeleted);
    return {};
}

// The type a document's lines still tell: a state is given to lines of gift lists alone.
void typeFromLines(TDataSource &db, const std::string &headers, const std::string &lines)
{
    db.Execute("UPDATE " + headers + " SET Tipo='LR' WHERE ifnull(Tipo,'')='' AND EXISTS(SELECT 1 FROM " + lines +
               " l WHERE l.Numero=" + headers + ".Numero AND ifnull(l.Estado,'')<>'')");
}

}  // namespace

OrphanPlacer documentRowsPlacer(UndecidedRows &undecided)
{
    // Whether the page placed last went to the deleted lines with nothing to go by.
    auto lastKeptDeleted = std::make_shared<bool>(false);
    return [&undecided, lastKeptDeleted](TDataSource &copy, const PageSalvage &salvage,
                                         const std::vector<std::string> &candidates, const std::vector<int64_t> &rowIds,
                                         const Rows &rows, bool lastRound, const std::string &refusedBy) {
        return placeDocumentRows(copy, salvage, candidates, rowIds, rows, lastRound, refusedBy, undecided,
                                 *lastKeptDeleted);
    };
}

RebuiltHeaders rebuildLostHeaders(TDataSource &db)
{
    RebuiltHeaders rebuilt;
    for (const DocumentTables &tables : both) {
        if (!db.File(tables.headers) || !db.File(tables.lines))
            continue;
        const std::string headers = tables.headers;
        const bool isPending = &tables == &both[0];
        // A pending document's deleted lines name it too, when none of its lines is left.
        std::string lines = tables.lines;
        if (isPending && db.File(deletedLines))
            lines = std::string("(SELECT * FROM ") + tables.lines + " UNION ALL SELECT * FROM " + deletedLines + ")";
        db.Execute("DROP TABLE IF EXISTS temp.RebuiltHeaders");
        db.Execute("CREATE TEMP TABLE RebuiltHeaders(Numero INTEGER PRIMARY KEY)");
        db.Execute("INSERT INTO temp.RebuiltHeaders SELECT DISTINCT l.Numero FROM " + lines +
                   " l WHERE l.Numero IS NOT NULL AND NOT EXISTS(SELECT 1 FROM " + headers +
                   " d WHERE d.Numero=l.Numero)");
        // The date and time of the first line the document still has.
        db.Execute("INSERT INTO " + headers + "(Numero,Fecha,Hora) SELECT r.Numero,(SELECT l.Fecha FROM " + lines +
                   " l WHERE l.Numero=r.Numero ORDER BY l.NLinea LIMIT 1),(SELECT l.Hora FROM " + lines +
                   " l WHERE l.Numero=r.Numero ORDER BY l.NLinea LIMIT 1) FROM temp.RebuiltHeaders r");
        const long count = long(db.QueryValue("SELECT changes()", 0).number());
        (isPending ? rebuilt.pending : rebuilt.sent) = count;
        if (count > 0) {
            db.Execute("UPDATE " + headers + " SET Tipo='' WHERE Tipo IS NULL");
            typeFromLines(db, headers, lines);
            if (isPending)
                // Only a document with live lines is listed to be opened and sent.
                rebuilt.withoutType =
                    long(db.QueryValue("SELECT Count(*) FROM " + headers +
                                           " d WHERE Tipo='' AND Numero IN (SELECT Numero FROM temp.RebuiltHeaders) "
                                           "AND EXISTS(SELECT 1 FROM " + tables.lines + " l WHERE l.Numero=d.Numero)",
                                       0)
                             .number());
        }
        db.Execute("DROP TABLE temp.RebuiltHeaders");
    }
    return rebuilt;
}
