#include "data/SendIdBinding.h"

#include "common/Ansi.h"
#include "common/RandomPassword.h"
#include "common/Sha1.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/stat.h>

namespace W = SendIdBindingWords;

namespace {

constexpr size_t boundLength = W::randomLength + 1 + W::bindingLength;

// The folder as the machine knows it: its path with links resolved, and its inode, which a
// copy of the folder never keeps even where it takes the same path.
std::string folderIdentity(const std::string &databaseFile)
{
    const QFileInfo file(toQt(databaseFile.empty() ? std::string(".") : databaseFile));
    const QString folder = file.absoluteDir().canonicalPath();
    std::string identity = fromQt(folder.isEmpty() ? file.absolutePath() : folder);
    struct stat status{};
    if (::stat(folder.toLocal8Bit().constData(), &status) == 0)
        identity += "\n" + std::to_string(status.st_ino);
    return identity;
}

}  // namespace

std::string sendIdBinding(const std::string &databaseFile)
{
    const std::string identity = QSysInfo::machineUniqueId().toStdString() + "\n" +
                                 fromQt(QSysInfo::machineHostName()) + "\n" + folderIdentity(databaseFile);
    // The digest's bytes as letters of the ids' alphabet.
    const std::string digest = sha1Hex(identity);
    constexpr std::string_view alphabet = RandomPasswordWords::alphabet;
    std::string binding;
    for (size_t i = 0; i < W::bindingLength; ++i)
        binding += alphabet[size_t(std::stoi(digest.substr(i * 2, 2), nullptr, 16)) % alphabet.size()];
    return binding;
}

std::string drawBoundSendId(const std::string &binding)
{
    return GENERARCLAVE(int(W::randomLength)) + W::mark + binding;
}

bool isBoundSendId(std::string_view id)
{
    return id.size() == boundLength && id[W::randomLength] == W::mark;
}

bool isBoundTo(std::string_view id, const std::string &binding)
{
    return isBoundSendId(id) && id.substr(W::randomLength + 1) == binding;
}
