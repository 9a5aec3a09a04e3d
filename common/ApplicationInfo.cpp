/*
 * Keeps one shared ApplicationInfo and answers the executable path and version from it, falling
 * back to what Qt reports when a field is left empty.
 */
#include "common/ApplicationInfo.h"

#include "common/Ansi.h"

#include <QCoreApplication>

ApplicationInfo &applicationInfo()
{
    static ApplicationInfo info;
    return info;
}

std::string executablePath()
{
    if (!applicationInfo().fileName.empty())
        return applicationInfo().fileName;
    return QCoreApplication::instance() ? fromQt(QCoreApplication::applicationFilePath()) : std::string();
}

std::string applicationVersion()
{
    if (!applicationInfo().version.empty())
        return applicationInfo().version;
    return fromQt(QCoreApplication::applicationVersion());
}
