#pragma once
#include <QString>

#include <string_view>

// Windows-1252 text as a widget shows it: CR LF and a lone CR become line feeds.
QString widgetText(std::string_view text);
