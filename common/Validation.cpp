/*
 * Checks addresses as text only. Each check trims and lowercases the address, runs its tests in a
 * fixed order and returns the Spanish reason of the first test that fails, so an address shows a
 * single reason. VALIDEMAIL and VALIDWEB pass that reason to report, which shows it under a
 * heading in a stop box when asked. SENDMAIL and WEBNAVIGATE validate the address before handing
 * it to openUrl.
 */
#include "common/Validation.h"

#include "common/AnsiLiteral.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"

namespace {
constexpr std::string_view accentedVowels = "áéíóú"_ansi;  // a e i o u with acute
constexpr std::string_view enes = "ñÑ"_ansi;
// Holds lower case only, since the address is lowercased before it is checked.
constexpr std::string_view emailCharacters = "abcdefghijklmnopqrstuvwxyz0123456789.-_";

bool contains(std::string_view text, std::string_view characters)
{
    return text.find_first_of(characters) != std::string_view::npos;
}

bool startsWithMark(std::string_view text)
{
    return !text.empty() && (text.front() == '.' || text.front() == '-');
}

bool endsWithMark(std::string_view text)
{
    return !text.empty() && (text.back() == '.' || text.back() == '-');
}

// The reason the first unusual character of a part gives, or the empty text.
std::string characterProblem(std::string_view part)
{
    // Accented vowels and eñes are tested before the general set, so the reason names them instead
    // of only calling them invalid.
    for (char c : part) {
        if (accentedVowels.find(c) != std::string_view::npos)
            return "contiene vocales acentuadas";
        if (enes.find(c) != std::string_view::npos)
            return "contiene eñes"_ansi;
        if (emailCharacters.find(c) == std::string_view::npos)
            return "contiene caracteres no válidos"_ansi;
    }
    return {};
}

bool report(const std::string &problem, std::string_view heading, bool show)
{
    // An empty problem means the address is valid and gives true; a non-empty one gives false,
    // with the box shown only when show is true.
    if (problem.empty())
        return true;
    if (show)
        MSGSTOP(std::string(heading) + "\r\n\r\n" + problem);
    return false;
}
}

std::string emailProblem(std::string_view address)
{
    const std::string text = LOWER(ALLTRIM(address));
    if (text.empty())
        return {};
    // Without an @, find gives npos, so substr takes the whole text as the user and the server
    // stays empty; the npos test below reports this before either part is used.
    const size_t at = text.find('@');
    const std::string user = text.substr(0, at);
    const std::string server = at == std::string::npos ? std::string() : text.substr(at + 1);
    if (text.find(' ') != std::string::npos)
        return "Contiene espacios";
    if (at == std::string::npos)
        return "No contiene una @";
    // The server is everything after the first @, so any further @ shows up there.
    if (server.find('@') != std::string::npos)
        return "Contiene más de una @"_ansi;
    if (user.empty())
        return "No contiene nombre de usuario";
    if (server.empty())
        return "No contiene nombre de servidor";
    if (startsWithMark(user))
        return "Empieza con un carácter no válido"_ansi;
    if (endsWithMark(user))
        return "Hay un carácter no válido antes de la @"_ansi;
    if (endsWithMark(server))
        return "Termina con un carácter no válido"_ansi;
    if (startsWithMark(server))
        return "Hay un carácter no válido después de la @"_ansi;
    if (std::string reason = characterProblem(user); !reason.empty())
        return "El nombre de usuario " + reason;
    if (std::string reason = characterProblem(server); !reason.empty())
        return "El nombre del servidor " + reason;
    return {};
}

// Lighter than the e-mail check: beyond spaces, a missing dot and the edge marks, it refuses only
// accented vowels and eñes.
std::string webProblem(std::string_view address)
{
    const std::string text = LOWER(ALLTRIM(address));
    if (text.empty())
        return {};
    if (text.find(' ') != std::string::npos)
        return "Contiene espacios";
    if (text.find('.') == std::string::npos)
        return "No contiene un nombre de dominio";
    if (startsWithMark(text))
        return "Empieza con un carácter no válido"_ansi;
    if (endsWithMark(text))
        return "Termina con un carácter no válido"_ansi;
    if (contains(text, accentedVowels))
        return "Contiene vocales acentuadas";
    if (contains(text, enes))
        return "Contiene eñes"_ansi;
    return {};
}

bool VALIDEMAIL(std::string_view address, bool show)
{
    return report(emailProblem(address), "La dirección de e-mail parece ser incorrecta a causa de:"_ansi, show);
}

bool VALIDWEB(std::string_view address, bool show)
{
    return report(webProblem(address), "La dirección web parece ser incorrecta a causa de:"_ansi, show);
}

bool SENDMAIL(std::string_view address)
{
    // An empty address passes VALIDEMAIL as valid, so it is refused here first; a stop box appears
    // only for a non-empty invalid address.
    if (ALLTRIM(address).empty() || !VALIDEMAIL(address))
        return false;
    return openUrl("mailto:" + ALLTRIM(address));
}

bool WEBNAVIGATE(std::string_view address)
{
    const std::string text = ALLTRIM(address);
    if (text.empty() || !VALIDWEB(text))
        return false;
    const bool hasScheme = text.find("://") != std::string::npos;
    if (openUrl(hasScheme ? text : "http://" + text))
        return true;
    MSGSTOP("No se puede iniciar el navegador web !");
    return false;
}
