#include "common/PrivateFolder.h"

#include "common/Ansi.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

std::string privateTempFolder()
{
    const QString folder = QDir::tempPath() + "/murvex-" + QString::number(getuid());
    const QByteArray path = QFile::encodeName(folder);
    mkdir(path.constData(), 0700);
    struct stat info;
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    if ((info.st_mode & 0777) != 0700 && chmod(path.constData(), 0700) != 0)
        return {};
    return fromQt(folder);
}
