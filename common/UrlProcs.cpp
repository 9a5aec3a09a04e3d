/*
 * Rewrites addresses in three ways: STR2URL percent-escapes typed text for a query, BUILDURL adds
 * a missing scheme, and GOOGLEMAPS builds a map address from escaped text and passes it to
 * openUrl. The placeholder table is read from the INI section on first use and kept in a
 * function-local cache until resetUrlList clears it. _ENCODEURL and _DECODEURL swap a leading
 * folder for its placeholder and back, trying the program folder before the table. ENCODEURLS and
 * DECODEURLS apply them to each href address of a stored text through changeAddresses.
 */
#include "common/UrlProcs.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/IniFile.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"

#include <optional>

namespace W = UrlWords;

namespace {

// Blank, percent, ampersand, question mark and hash would each end or split a query value, so each
// becomes a %XX escape; percent is included so that typed text cannot pass as an escape.
constexpr std::string_view plainEscaped = "% &?#";
constexpr std::string_view accented = "áéíóúÁÉÍÓÚñÑüÜ"_ansi;

// Writes two upper-case hex digits of the byte: a blank (32) gives 2 and 0, so "%20".
std::string percentEscape(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{'%', digits[byte >> 4], digits[byte & 15]};
}

// An empty optional means the table has not been read yet, which is different from a table that
// was read and is empty.
std::optional<std::vector<std::pair<std::string, std::string>>> &cachedList()
{
    static std::optional<std::vector<std::pair<std::string, std::string>>> list;
    return list;
}

bool startsWith(std::string_view text, std::string_view start)
{
    // An empty start never matches, so an empty folder or key cannot claim every address.
    return !start.empty() && text.substr(0, start.size()) == start;
}

std::string withSeparator(std::string_view folder)
{
    return ADDSLASH(folder, '/');
}

template <typename Change>
std::string changeAddresses(std::string_view text, Change change)
{
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t marker = text.find(W::addressMarker, at);
        if (marker == std::string_view::npos)
            break;
        size_t start = marker + W::addressMarker.size();
        if (text.substr(start, W::fileMarker.size()) == W::fileMarker)
            start += W::fileMarker.size();
        const size_t end = text.find(W::addressEnd, start);
        if (end == std::string_view::npos)
            break;
        out += text.substr(at, start - at);
        out += change(text.substr(start, end - start));
        at = end;
    }
    out += text.substr(at);
    return out;
}

}  // namespace

std::string STR2URL(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (plainEscaped.find(c) != std::string_view::npos) {
            out += percentEscape(static_cast<unsigned char>(c));
        } else if (accented.find(c) != std::string_view::npos) {
            // An accented letter is converted to UTF-8 and each of its bytes is escaped; any other
            // byte above 127 falls to the plain branch and is copied as it is.
            for (const char byte : ansiToUtf8(std::string_view(&c, 1)))
                out += percentEscape(static_cast<unsigned char>(byte));
        } else {
            out += c;
        }
    }
    return out;
}

std::string BUILDURL(std::string_view address, bool secure)
{
    // An address that already holds :// is returned as it is, whatever its scheme.
    if (address.find(W::schemeSeparator) != std::string_view::npos)
        return std::string(address);
    return std::string(secure ? W::secureScheme : W::plainScheme) + std::string(address);
}

bool GOOGLEMAPS(std::string_view origin, std::string_view destination)
{
    const std::string address = destination.empty()
                                    ? std::string(W::mapPlace) + STR2URL(origin)
                                    : std::string(W::mapRouteFrom) + STR2URL(origin) + std::string(W::mapRouteTo) +
                                          STR2URL(destination);
    // Only web addresses leave the program; the escaping keeps the typed text inside the query.
    if (!startsWith(address, W::secureScheme) && !startsWith(address, W::plainScheme))
        return false;
    return openUrl(address);
}

const std::vector<std::pair<std::string, std::string>> &URLLIST()
{
    auto &list = cachedList();
    if (!list) {
        list.emplace();
        // Each entry is a raw "name=folder" line; lines without '=' or with an empty name or
        // folder after trimming are skipped. Duplicate names are all kept, and the first matching
        // entry wins in the lookups below.
        for (const std::string &entry : SELFINI().GetSection(W::placeholderSection)) {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string name = ALLTRIM(entry.substr(0, equals));
            const std::string folder = ALLTRIM(entry.substr(equals + 1));
            if (name.empty() || folder.empty())
                continue;
            list->emplace_back(W::placeholderOpen + name + W::placeholderClose, withSeparator(folder));
        }
    }
    return *list;
}

void resetUrlList()
{
    cachedList().reset();
}

std::string _ENCODEURL(std::string_view address)
{
    // The program folder is tried first, so an INI folder equal to it is written as {APP}.
    // Matching is case-sensitive here: with program folder /opt/app/, the address
    // /opt/app/docs/a.pdf becomes {APP}docs/a.pdf.
    const std::string program = withSeparator(programFolder());
    if (startsWith(address, program))
        return std::string(W::programFolderPlaceholder) + std::string(address.substr(program.size()));
    for (const auto &[key, folder] : URLLIST())
        if (startsWith(address, folder))
            return key + std::string(address.substr(folder.size()));
    return std::string(address);
}

std::string _DECODEURL(std::string_view address)
{
    // Placeholders are compared in upper case, so {app} or {Docs} still match, while the rest of
    // the address keeps its own case.
    if (startsWith(UPPER(address), W::programFolderPlaceholder))
        return withSeparator(programFolder()) + std::string(address.substr(W::programFolderPlaceholder.size()));
    const std::string upper = UPPER(address);
    for (const auto &[key, folder] : URLLIST())
        if (startsWith(upper, UPPER(key)))
            return folder + std::string(address.substr(key.size()));
    return std::string(address);
}

std::string ENCODEURLS(std::string_view text)
{
    return changeAddresses(text, _ENCODEURL);
}

std::string DECODEURLS(std::string_view text)
{
    return changeAddresses(text, _DECODEURL);
}
