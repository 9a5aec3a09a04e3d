/*
 * Converts text to a QString and rewrites CR LF before lone CR, so that each pair becomes one line
 * feed.
 */
#include "kit/WidgetText.h"

#include "common/Ansi.h"

QString widgetText(std::string_view text)
{
    QString shown = toQt(text);
    shown.replace("\r\n", "\n").replace('\r', '\n');
    return shown;
}
