/*
 * Finds a folder that only this user can reach. makeOwnPrivateFolder creates a candidate, and
 * isOwnPrivateFolder judges whatever actually stands there. privateTempFolder tries the folder in
 * the shared temporary folder first, then the one in the data home, and reports through logOnce
 * when it falls back or gives up.
 */
#include "common/PrivateFolder.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/RotatingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the folder (mode 0700, its parents as usual) and answers whether it is then ours alone.
bool makeOwnPrivateFolder(const QString &folder)
{
    QDir().mkpath(QFileInfo(folder).path());
    // The result of mkdir is not needed: an existing folder is fine, and isOwnPrivateFolder judges
    // what is there and resets a mode the umask changed.
    mkdir(QFile::encodeName(folder).constData(), 0700);
    return isOwnPrivateFolder(fromQt(folder));
}

// The same refusal is logged once per run, not at every file.
void logOnce(const std::string &line)
{
    static std::mutex mutex;
    static std::string lastLogged;
    {
        std::lock_guard lock(mutex);
        // Only the last line is remembered, so a repeat is skipped only when nothing else was
        // logged in between; SAVELOG runs outside the lock.
        if (line == lastLogged)
            return;
        lastLogged = line;
    }
    SAVELOG(Value(line));
}

}  // namespace

bool isOwnPrivateFolder(const std::string &folder)
{
    const QByteArray path = QFile::encodeName(toQt(folder));
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test.
    if (path.isEmpty() || lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    return (info.st_mode & 0777) == 0700 || chmod(path.constData(), 0700) == 0;
}

std::string fallbackPrivateFolder()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome.isEmpty() ? std::string() : fromQt(dataHome + "/Murvex/tmp");
}

std::string privateTempFolder()
{
    const QString preferred = QDir::tempPath() + "/murvex-" + QString::number(getuid());
    if (makeOwnPrivateFolder(preferred))
        return fromQt(preferred);
    const std::string fallback = fallbackPrivateFolder();
    if (!fallback.empty() && makeOwnPrivateFolder(toQt(fallback))) {
        logOnce("La carpeta temporal " + fromQt(preferred) + " no es de este usuario o no se puede usar; " +
                "los archivos temporales van a " + fallback + ".");
        return fallback;
    }
    logOnce("No hay carpeta temporal privada (" + fromQt(preferred) + " ni " + fallback +
            "): no se guardan el archivo de errores, las hojas de cálculo ni la copia de recuperación."_ansi);
    return {};
}
