#pragma once
// Hooks through which the non-GUI procedures reach the user: a stop box and the
// desktop's handler of links. The GUI installs the real ones; until then the stop box
// writes to the debug output and links go to xdg-open.
#include <functional>
#include <string>
#include <string_view>
#include "common/AnsiLiteral.h"

using StopBoxHandler = std::function<void(const std::string &text, const std::string &title)>;
// Returns the handler in force before.
StopBoxHandler setStopBoxHandler(StopBoxHandler handler);
// Shows a stop box (error icon, one button) with the Windows-1252 text.
void MSGSTOP(std::string_view text, std::string_view title = "Atención"_ansi);

using UrlOpener = std::function<bool(const std::string &url)>;
UrlOpener setUrlOpener(UrlOpener opener);
// Hands the address ("mailto:...", "http://...") to the desktop; false when that fails.
bool openUrl(std::string_view url);
