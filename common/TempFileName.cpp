#include "common/TempFileName.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string nameOf(const std::string &folder, const std::string &prefix, unsigned unique)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04X", unique & 0xFFFF);
    return ADDSLASH(folder, '/') + prefix.substr(0, 3) + number + ".TMP";
}

}  // namespace

std::string TempFileNameC(const std::string &folder, const std::string &prefix, unsigned unique)
{
    const std::string base = folder.empty() ? fromQt(QDir::tempPath()) : folder;
    if (unique != 0)
        return nameOf(base, prefix, unique);
    const unsigned start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (unsigned i = 0; i < 0xFFFF; ++i) {
        const unsigned number = (start + i - 1) % 0xFFFF + 1;
        const std::string name = nameOf(base, prefix, number);
        const int fd = ::open(nativePath(name).toLocal8Bit().constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}
