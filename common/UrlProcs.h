#pragma once
// Web addresses: escaping for a query, completing a scheme, the map viewer, and the
// placeholders that stored texts use for local folders, so that a text written on one
// machine finds its files on another.
//
// Placeholders: the INI file's section "URL" holds "name=folder" entries; in a stored text
// "{name}" stands for that folder (names compared ignoring case) and "{APP}" for the
// program folder. Addresses are found after href=" (optionally followed by file://) up to
// the closing double quote.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace UrlWords {
inline constexpr std::string_view schemeSeparator = "://";
inline constexpr std::string_view plainScheme = "http://";
inline constexpr std::string_view secureScheme = "https://";
inline constexpr const char *placeholderSection = "URL";
inline constexpr char placeholderOpen = '{';
inline constexpr char placeholderClose = '}';
inline constexpr std::string_view programFolderPlaceholder = "{APP}";
inline constexpr std::string_view addressMarker = "href=\"";
inline constexpr std::string_view fileMarker = "file://";
inline constexpr char addressEnd = '"';
// The map service: a place, or a route from an origin to a destination.
inline constexpr std::string_view mapPlace = "https://www.google.com/maps/search/?api=1&query=";
inline constexpr std::string_view mapRouteFrom = "https://www.google.com/maps/dir/?api=1&origin=";
inline constexpr std::string_view mapRouteTo = "&destination=";
}  // namespace UrlWords

// The text with blanks, "%", "&", "?" and "#" as %XX escapes and the Spanish accented
// letters as their UTF-8 escapes (%C3%A1 ...), for a query part of an address.
std::string STR2URL(std::string_view text);
// The address with "http://" (or "https://" when secure) in front when it has no scheme.
std::string BUILDURL(std::string_view address, bool secure = false);

// Shows the map of the origin, or the route from origin to destination, in the desktop's
// default program. False when the desktop could not open it.
bool GOOGLEMAPS(std::string_view origin, std::string_view destination = {});

// The placeholder table: {"{name}", folder with a trailing separator}, read once per run.
const std::vector<std::pair<std::string, std::string>> &URLLIST();
// Forgets the table read (tests; a changed INI file).
void resetUrlList();
// One address with its folder replaced by its placeholder, and the reverse.
std::string _ENCODEURL(std::string_view address);
std::string _DECODEURL(std::string_view address);
// Every address of a stored text through _ENCODEURL / _DECODEURL.
std::string ENCODEURLS(std::string_view text);
std::string DECODEURLS(std::string_view text);
