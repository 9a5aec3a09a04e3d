#pragma once
// What a module offers for the desktop update check and its change-log window: the text
// conversion of the change log, the comparison of the published version with the
// program's, and the start of the update check. The window itself belongs to the desktop
// forms (forms/ChangeLogWindow.h); none of this has a caller in the scanner.
#include <string>
#include "common/AnsiLiteral.h"

namespace ChangeLogWords {
// A change-log line that starts with this tag heads a version; the published version
// file starts with it too, followed by the version in characters 11 to 30.
inline constexpr const char *versionTag = "Versión:  "_ansi;
inline constexpr const char *headingOpen = "<b>";
inline constexpr const char *headingClose = "</b>";
inline constexpr const char *itemOpen = "<li>";
inline constexpr const char *itemClose = "</li>";
inline constexpr const char *itemBreak = "<br>";
inline constexpr const char *lineEnd = "\r\n";
inline constexpr const char *bulletMark = "- ";
inline constexpr char bulletCharacter = '-';
inline constexpr char versionSeparator = '.';
// The installer's file name: prefix + registered name + suffix.
inline constexpr const char *installerPrefix = "Instalar";
inline constexpr const char *installerSuffix = ".run";
// The change-log window: caption, the text above the log and the link added to it when
// there is a product page, the log's font, the change log's resource (":/rawdata/" +
// name), the text shown without one (40 characters) and the banner (45 characters).
inline constexpr const char *windowCaption = "Novedades del programa";
inline constexpr const char *introText = "Cambios incorporados en las últimas versiones del programa."_ansi;
inline constexpr const char *linkText = "Más información en la página del producto."_ansi;
inline constexpr const char *logFontName = "Arial";
inline constexpr int logFontSize = 10;
inline constexpr const char *resourcePrefix = ":/rawdata/";
inline constexpr const char *resourceName = "CAMBIOS";
inline constexpr const char *missingLogText = "No se ha encontrado la lista de cambios.";
inline constexpr const char *newVersionBanner = "Hay una nueva versión del programa disponible"_ansi;
}  // namespace ChangeLogWords

// The change-log text as the window's label shows it.
std::string TXT2HTML(const std::string &text);

// The program's version in the change log's form: the whole part of the version number,
// the separator and the second part of the version text in two digits ("1.2.3" gives "1.02").
std::string changeLogProgramVersion(const std::string &versionText);
// Whether a downloaded version file announces a version above the program's; the window
// then shortens its text by 20 pixels and shows its banner.
bool CHKVERSION(bool downloaded, const std::string &download, const std::string &programVersionText);
