/*
 * Path helpers that touch the disk. They create a folder chain one part at a time, pick an unused
 * numbered temporary name, and encode or decode stored paths. Encoding swaps the user's home or
 * documents folder for a placeholder mark and otherwise makes the path relative to the program
 * folder. Decoding swaps the marks back and resolves the result against the program folder.
 */
#include "common/FolderProcs.h"

#include "common/Ansi.h"
#include "common/ApplicationInfo.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/SystemQueries.h"
#include "common/TextProcs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
constexpr std::string_view userMark = "{USUARIO}";
constexpr std::string_view documentsMark = "{DOCUMENTOS}";

std::string homeFolder()
{
    return fromQt(QDir::homePath());
}

std::string documentsFolder()
{
    return fromQt(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // An empty prefix never matches, so an unknown home or documents folder cannot claim every
    // path.
    return !prefix.empty() && text.size() >= prefix.size() && UPPER(text.substr(0, prefix.size())) == UPPER(prefix);
}

void replaceAll(std::string &text, std::string_view what, std::string_view with)
{
    // The search resumes after the inserted text, so a replacement that holds the mark itself is
    // not replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The part of the path that exists without being made: "C:\", "\\server\share\" or nothing.
size_t existingPrefixLength(std::string_view path)
{
    // A drive path keeps "C:\" (3 characters), or "C:" alone when that is the whole path.
    if (path.size() >= 2 && path[1] == ':')
        return std::min<size_t>(3, path.size());
    // "\\srv\share\a": the server ends at index 5, the share at 11, so the first 12 characters are
    // taken as existing.
    if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) {
        const size_t serverEnd = path.find_first_of("\\/", 2);
        if (serverEnd == std::string_view::npos)
            return path.size();
        const size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
        return shareEnd == std::string_view::npos ? path.size() : shareEnd + 1;
    }
    return 0;
}
}

bool RECURSEMAKEDIR(std::string_view path)
{
    const size_t prefix = existingPrefixLength(path);
    std::string soFar(path.substr(0, prefix));
    size_t start = prefix;
    // Each pass appends one part with its trailing separator: "C:\a\b" tries "C:\a\" and then
    // "C:\a\b".
    while (start < path.size()) {
        const size_t end = path.find_first_of("\\/", start);
        const size_t next = end == std::string_view::npos ? path.size() : end + 1;
        soFar += path.substr(start, next - start);
        start = next;
        // A part that is already a folder is not made again. The first part that cannot be made
        // stops the walk.
        if (!LISDIR(soFar) && !QDir().mkdir(nativePath(soFar)))
            return false;
    }
    return true;
}

std::string GETTEMPFILE(std::string_view folder, std::string_view extension, std::string_view prefix)
{
    std::string base = folder.empty() ? fromQt(QDir::tempPath()) : std::string(folder);
    // A path rooted with a single separator gets the program folder's drive in front; a "\\"
    // server path is left as it is.
    if (isPathSeparator(base[0]) && !(base.size() > 1 && isPathSeparator(base[1]))) {
        const std::string drive = EXTRACTDRIVE(programFolder());
        base = drive + base;
    }
    base = ADDSLASH(base);
    for (unsigned n = 1;; ++n) {
        std::string name = base + std::string(prefix) + std::to_string(n) + "." + std::string(extension);
        if (!QFileInfo::exists(nativePath(name)))
            return name;
    }
}

std::string ENCODEDIR(std::string_view path)
{
    const std::string home = homeFolder();
    // Home is tried first, so a documents folder inside the home folder is stored under {USUARIO}.
    if (startsWithIgnoringCase(path, home))
        return std::string(userMark) + std::string(path.substr(home.size()));
    const std::string documents = documentsFolder();
    if (startsWithIgnoringCase(path, documents))
        return std::string(documentsMark) + std::string(path.substr(documents.size()));
    return RELFILEPATH(path, programFolder());
}

std::string DECODEDIR(std::string_view path)
{
    std::string decoded(path);
    // The marks are replaced before merging, so a decoded absolute folder is not joined to the
    // program folder again.
    replaceAll(decoded, userMark, homeFolder());
    replaceAll(decoded, documentsMark, documentsFolder());
    return MERGEPATH(programFolder(), decoded);
}
