#include "common/ProgramFolder.h"

#include "common/Ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

std::string &settledFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

std::string findProgramFolder(std::string_view registeredName)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && ::access(QFile::encodeName(executableFolder).constData(), W_OK) == 0)
        return fromQt(executableFolder);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = dataHome + "/" + toQt(registeredName);
    QDir().mkpath(folder);
    return fromQt(folder);
}

std::string programFolder()
{
    if (settledFolder().empty())
        settledFolder() = findProgramFolder(fromQt(QCoreApplication::applicationName()));
    return settledFolder();
}

void setProgramFolder(std::string folder)
{
    settledFolder() = std::move(folder);
}
