/*
 * Converts program-text file names to local 8-bit paths with QFile::encodeName and wraps
 * std::filesystem and QFile calls so that failures come back as return values, not exceptions.
 */
#include "maintenance/LocalFiles.h"

#include "common/Ansi.h"

#include <QFile>

std::filesystem::path localPath(const std::string &name)
{
    return std::filesystem::path(QFile::encodeName(toQt(name)).toStdString());
}

bool fileExists(const std::string &name)
{
    std::error_code failure;
    return std::filesystem::is_regular_file(localPath(name), failure);
}

int64_t fileSize(const std::string &name)
{
    std::error_code failure;
    const auto size = std::filesystem::file_size(localPath(name), failure);
    // A missing or unreadable file gives -1 instead of throwing.
    return failure ? -1 : int64_t(size);
}

std::string readWholeFile(const std::string &name)
{
    QFile file(toQt(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool replaceFile(const std::string &from, const std::string &to, std::string *failure)
{
    std::error_code error;
    // The error's message is stored only when the caller passes somewhere to put it.
    std::filesystem::rename(localPath(from), localPath(to), error);
    if (error && failure)
        *failure = error.message();
    return !error;
}
