#include "serverlink/OlderOwnCopy.h"

#include "data/SendId.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

std::string table(const char *name)
{
    return std::string("`") + name + "`";
}

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string trimmed(const Value &value)
{
    return trimmed(value.toString());
}

// A quantity or a price as the server's column keeps it (four decimals), after the upload's cap.
long long storedNumber(double value)
{
    return std::llround(std::min(value, DocumentUpload::NumberCap) * 10000);
}

// A line's text as the server's column keeps it.
std::string storedText(const Row &line, DocumentLineField field, LineColumn column)
{
    return trimmed(storedServerText(line[field].text(), lineColumnDef(column).length));
}

// The columns of a server line read here, in order.
enum StoredLine {
    SNLinea,
    SArticulo,
    SCBarras,
    SVariacion,
    SCantidad,
    SPrecio,
    SEstado,
    SFechaIni,
    SHoraIni,
    SCount
};

// Whether the server's line holds what the document's line holds: what was scanned, when it
// was first saved, and what a person counted or typed on it.
bool sameLine(TMurvexDataSource &client, const Row &server, const Row &line)
{
    return trimmed(server[SArticulo]) == storedText(line, LineArticulo, LineColumn::Articulo) &&
           trimmed(server[SCBarras]) == storedText(line, LineCBarras, LineColumn::CBarras) &&
           trimmed(server[SVariacion]) == storedText(line, LineVariacion, LineColumn::Variacion) &&
           storedNumber(server[SCantidad].number()) == storedNumber(line[LineCantidad].number()) &&
           storedNumber(server[SPrecio].number()) == storedNumber(line[LinePrecio].number()) &&
           trimmed(server[SEstado]) == storedText(line, LineEstado, LineColumn::Estado) &&
           client.DToSql(server[SFechaIni]) == client.DToSql(line[LineFechaIni]) &&
           trimmed(server[SHoraIni]) == trimmed(storedServerText(line[LineHoraIni].text()));
}

}  // namespace

ServerCopyHistory serverCopyHistory(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo,
                                    Date dFecha, const std::string &cHora, const std::string &cVendedor,
                                    const Rows &lines, const Rows &keptLines)
{
    ServerCopyHistory result;
    const Rows headers = client.QueryArray(
        "SELECT `Tipo`, `Fecha`, `Hora`, `Vendedor`, IFNULL(`" + std::string(ServerSchema::SendId) +
        "`, ''), (SELECT COUNT(*) FROM " + table(ServerSchema::Lines) + " WHERE " + keyInShop + ") FROM " +
        table(ServerSchema::Headers) + " WHERE " + keyInShop);
    if (headers.size() != 1 || headers[0].size() < 6)
        return result;
    const Row &header = headers[0];
    if (trimmed(header[0]) != trimmed(storedServerText(cTipo)) || client.DToSql(header[1]) != client.DToSql(Value(dFecha)) ||
        trimmed(header[2]) != trimmed(storedServerText(cHora)) ||
        trimmed(header[3]) != trimmed(storedServerText(cVendedor)))
        return result;

    Rows stored = client.QueryArray("SELECT `NLinea`, `Articulo`, `CBarras`, `Variacion`, `Cantidad`, `Precio`,"
                                    " `Estado`, `FechaIni`, `HoraIni` FROM " + table(ServerSchema::Lines) + " WHERE " +
                                    keyInShop + " ORDER BY `NLinea`");
    // A copy read in part tells nothing.
    if (double(stored.size()) != header[5].number())
        return result;
    // The closing line carries no article and no code; a captured line always has one of them.
    if (!stored.empty() && stored.back().size() >= SCount && trimmed(stored.back()[SArticulo]).empty() &&
        trimmed(stored.back()[SCBarras]).empty())
        stored.pop_back();

    std::map<double, const Row *> live;
    std::multimap<double, const Row *> kept;
    double highestGiven = 0;
    for (const Row &line : lines)
        if (line.size() >= size_t(LineFieldCount)) {
            live.emplace(line[LineNLinea].number(), &line);
            highestGiven = std::max(highestGiven, line[LineNLinea].number());
        }
    for (const Row &line : keptLines)
        if (line.size() >= size_t(LineFieldCount)) {
            kept.emplace(line[LineNLinea].number(), &line);
            highestGiven = std::max(highestGiven, line[LineNLinea].number());
        }

    // Lines of the copy under a number this document never gave; lines of the copy that hold
    // what a line of this document held before it changed or was deleted.
    size_t newer = 0;
    bool older = false;
    std::set<double> present;
    double lastInCopy = 0;
    for (const Row &server : stored) {
        if (server.size() < SCount)
            return result;
        const double number = server[SNLinea].number();
        lastInCopy = std::max(lastInCopy, number);
        const auto now = live.find(number);
        const bool asNow = now != live.end() && sameLine(client, server, *now->second);
        if (!asNow) {
            const auto [first, last] = kept.equal_range(number);
            const bool asBefore =
                std::any_of(first, last, [&](const auto &entry) { return sameLine(client, server, *entry.second); });
            if (!asBefore) {
                if (number <= highestGiven)
                    return result;
                ++newer;
                continue;
            }
            older = true;
        }
        present.insert(number);
    }
    // A line this document has under a number up to the copy's last one was there when the copy
    // was sent, unless another device deleted it.
    for (const auto &[number, line] : live)
        if (number <= lastInCopy && !present.count(number))
            return result;
    result.sendId = trimmed(header[4]);
    if (newer == 0)
        result.history = CopyHistory::EarlierOrSame;
    else if (!older && isSendId(result.sendId) &&
             std::all_of(live.begin(), live.end(), [&](const auto &entry) { return present.count(entry.first); }))
        // Only a copy this version sent: a line this document deleted after such a send was kept,
        // while an earlier version kept nothing of a deleted line, so that a line of its copy
        // after the document's lines may be one deleted here.
        result.history = CopyHistory::Later;
    return result;
}
