#include "serverlink/OlderOwnCopy.h"

#include "data/SendIdBinding.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"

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

}  // namespace

std::string ownerlessHeader()
{
    return std::string("IFNULL(`") + ServerSchema::SendId + "`, '') NOT LIKE '%" + SendIdBindingWords::mark + "%'";
}

bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const Rows &lines)
{
    const Rows headers = client.QueryArray("SELECT `Tipo`, `Fecha`, `Hora` FROM " + table(ServerSchema::Headers) +
                                           " WHERE " + keyInShop + " AND " + ownerlessHeader());
    if (headers.size() != 1 || headers[0].size() < 3)
        return false;
    const Row &header = headers[0];
    if (trimmed(header[0]) != trimmed(storedServerText(cTipo)) || client.DToSql(header[1]) != client.DToSql(Value(dFecha)) ||
        trimmed(header[2]) != trimmed(storedServerText(cHora)))
        return false;

    Rows stored = client.QueryArray("SELECT `NLinea`, `Articulo`, `CBarras`, `FechaIni`, `HoraIni` FROM " +
                                    table(ServerSchema::Lines) + " WHERE " + keyInShop + " ORDER BY `NLinea`");
    // The closing line carries no code; a captured line always does.
    if (!stored.empty() && stored.back().size() >= 3 && trimmed(stored.back()[1]).empty() &&
        trimmed(stored.back()[2]).empty())
        stored.pop_back();
    std::map<double, const Row *> local;
    for (const Row &line : lines)
        if (line.size() >= size_t(LineFieldCount))
            local.emplace(line[LineNLinea].number(), &line);
    size_t matched = 0;
    for (const Row &server : stored) {
        if (server.size() < 5)
            return false;
        const auto found = local.find(server[0].number());
        if (found == local.end())
            continue;
        const Row &line = *found->second;
        if (trimmed(server[1]) != trimmed(storedServerText(line[LineArticulo].text(), 20)) ||
            trimmed(server[2]) != trimmed(storedServerText(line[LineCBarras].text(), 20)) ||
            client.DToSql(server[3]) != client.DToSql(line[LineFechaIni]) ||
            trimmed(server[4]) != trimmed(storedServerText(line[LineHoraIni].text())))
            return false;
        ++matched;
    }
    return stored.empty() || matched > 0;
}
