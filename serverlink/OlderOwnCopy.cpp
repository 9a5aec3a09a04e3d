#include "serverlink/OlderOwnCopy.h"

#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"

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

bool isOlderOwnCopy(TMurvexDataSource &client, const std::string &keyInShop, const std::string &cTipo, Date dFecha,
                    const std::string &cHora, const Rows &lines)
{
    const Rows headers = client.QueryArray("SELECT `Tipo`, `Fecha`, `Hora` FROM " + table(ServerSchema::Headers) +
                                           " WHERE " + keyInShop + " AND IFNULL(`" + ServerSchema::SendId + "`, '') = ''");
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
    if (stored.size() > lines.size())
        return false;
    for (size_t i = 0; i < stored.size(); ++i) {
        const Row &server = stored[i];
        const Row &local = lines[i];
        if (server.size() < 5 || local.size() < size_t(LineFieldCount))
            return false;
        if (server[0].number() != local[LineNLinea].number() ||
            trimmed(server[1]) != trimmed(storedServerText(local[LineArticulo].text(), 20)) ||
            trimmed(server[2]) != trimmed(storedServerText(local[LineCBarras].text(), 20)) ||
            client.DToSql(server[3]) != client.DToSql(local[LineFechaIni]) ||
            trimmed(server[4]) != trimmed(storedServerText(local[LineHoraIni].text())))
            return false;
    }
    return true;
}
