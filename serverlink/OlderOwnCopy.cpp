#include "serverlink/OlderOwnCopy.h"

#include "data/SendId.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"

#include <algorithm>
#include <cmath>
#include <map>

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

// A quantity as the server's column keeps it (four decimals), after the upload's cap.
long long storedQuantity(double value)
{
    return std::llround(std::min(value, DocumentUpload::NumberCap) * 10000);
}

// The columns of a server line read here, in order.
enum StoredLine { SNLinea, SArticulo, SCBarras, SVariacion, SCantidad, SFechaIni, SHoraIni, SCount };

bool sameLine(TMurvexDataSource &client, const Row &server, const Row &line)
{
    return trimmed(server[SArticulo]) == trimmed(storedServerText(line[LineArticulo].text(), 20)) &&
           trimmed(server[SCBarras]) == trimmed(storedServerText(line[LineCBarras].text(), 20)) &&
           trimmed(server[SVariacion]) == trimmed(storedServerText(line[LineVariacion].text(), 20)) &&
           storedQuantity(server[SCantidad].number()) == storedQuantity(line[LineCantidad].number()) &&
           client.DToSql(server[SFechaIni]) == client.DToSql(line[LineFechaIni]) &&
           trimmed(server[SHoraIni]) == trimmed(storedServerText(line[LineHoraIni].text()));
}

}  // namespace

std::string ownerlessHeader()
{
    return std::string("IFNULL(`") + ServerSchema::SendId + "`, '') NOT LIKE '%" + SendIdWords::mark + "%'";
}

bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const std::string &cVendedor, const Rows &heldLines)
{
    const Rows headers = client.QueryArray("SELECT `Tipo`, `Fecha`, `Hora`, `Vendedor` FROM " +
                                           table(ServerSchema::Headers) + " WHERE " + keyInShop + " AND " +
                                           ownerlessHeader());
    if (headers.size() != 1 || headers[0].size() < 4)
        return false;
    const Row &header = headers[0];
    if (trimmed(header[0]) != trimmed(storedServerText(cTipo)) || client.DToSql(header[1]) != client.DToSql(Value(dFecha)) ||
        trimmed(header[2]) != trimmed(storedServerText(cHora)) ||
        trimmed(header[3]) != trimmed(storedServerText(cVendedor)))
        return false;

    Rows stored = client.QueryArray("SELECT `NLinea`, `Articulo`, `CBarras`, `Variacion`, `Cantidad`, `FechaIni`,"
                                    " `HoraIni` FROM " + table(ServerSchema::Lines) + " WHERE " + keyInShop +
                                    " ORDER BY `NLinea`");
    // The closing line carries no article and no code; a captured line always has one of them.
    if (!stored.empty() && stored.back().size() >= SCount && trimmed(stored.back()[SArticulo]).empty() &&
        trimmed(stored.back()[SCBarras]).empty())
        stored.pop_back();
    std::multimap<double, const Row *> held;
    for (const Row &line : heldLines)
        if (line.size() >= size_t(LineFieldCount))
            held.emplace(line[LineNLinea].number(), &line);
    for (const Row &server : stored) {
        if (server.size() < SCount)
            return false;
        const auto [first, last] = held.equal_range(server[SNLinea].number());
        if (std::none_of(first, last, [&](const auto &entry) { return sameLine(client, server, *entry.second); }))
            return false;
    }
    return true;
}
