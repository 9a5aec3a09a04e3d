/*
 * Path procedures that work on text alone; nativePath and systemFileName only convert, and nothing
 * here opens a file. The helpers in the unnamed namespace classify how a path starts: a drive, a
 * network path, a rooted path or a "..\" step. The exported procedures build on one another.
 * EXTRACTPATH, GETPATH and MERGEPATH strip with REMOVESLASH, and NEWFILEEXT puts a path back
 * together with ADDSLASH and EXTRACTNAMEONLY. RELFILEPATH splits a ";" list and passes each entry
 * to RELFILEPATH1, which runs REMOVEDOTS on both sides before comparing folders.
 */
#include "common/PathProcs.h"

#include <QFile>

#include "common/Ansi.h"
#include "common/TextProcs.h"

namespace {
size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

bool hasDriveLetter(std::string_view path)
{
    // Only the colon and the separator are checked, not that the first character is a letter; "C:"
    // alone, without a separator, does not count as a drive path here.
    return path.size() >= 3 && path[1] == ':' && isPathSeparator(path[2]);
}

bool isNetworkPath(std::string_view path)
{
    return path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1]);
}

bool isRooted(std::string_view path)
{
    // Network paths are excluded, so "\\server\share" does not take MERGEPATH's branch that
    // prefixes the base's drive.
    return !path.empty() && isPathSeparator(path[0]) && !isNetworkPath(path);
}

bool startsWithParent(std::string_view path)
{
    return path.size() >= 3 && path[0] == '.' && path[1] == '.' && isPathSeparator(path[2]);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return UPPER(a) == UPPER(b);
}

// The first folder of a path: up to and including the next separator after its first
// character; empty when there is none.
std::string_view firstFolder(std::string_view path)
{
    if (path.size() < 2)
        return {};
    // The search starts at 1, so a leading separator belongs to the first folder: "\a\b" gives
    // "\a\" and "a\b" gives "a\".
    const size_t end = path.find_first_of("\\/", 1);
    return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}
}

bool isPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

char pathSeparatorOf(std::string_view path)
{
    if (path.find('\\') != std::string_view::npos)
        return '\\';
    if (path.find('/') != std::string_view::npos)
        return '/';
    // With no separator to go by, a drive colon ("C:") means backslash and anything else
    // ("file.txt") means slash.
    return path.size() >= 2 && path[1] == ':' ? '\\' : '/';
}

QString nativePath(std::string_view path)
{
    QString native = toQt(path);
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

QByteArray systemFileName(std::string_view path)
{
    return QFile::encodeName(nativePath(path));
}

std::string EXTRACTDRIVE(std::string_view path)
{
    return hasDriveLetter(path) ? std::string(path.substr(0, 2)) : std::string();
}

std::string EXTRACTPATH(std::string_view path)
{
    const size_t last = lastSeparator(path);
    if (last == std::string_view::npos)
        return {};
    // Removing the slash from "C:\dir\" gives "C:\dir"; REMOVESLASH keeps it on "C:\" and "/", so
    // roots stay roots.
    return REMOVESLASH(path.substr(0, last + 1));
}

std::string EXTRACTNAME(std::string_view path)
{
    const size_t last = lastSeparator(path);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string EXTRACTNAMEONLY(std::string_view path)
{
    const std::string name = EXTRACTNAME(path);
    const size_t dot = name.rfind('.');
    // The last dot counts: "a.tar.gz" gives "a.tar" here and "gz" in EXTRACTEXT.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string EXTRACTEXT(std::string_view path)
{
    const std::string name = EXTRACTNAME(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string NEWFILEEXT(std::string_view path, std::string_view extension)
{
    // EXTRACTPATH dropped the separator, so it is put back in the path's own kind; for a bare file
    // name both parts are empty. Trace: "C:\d\f.txt" with "bak" gives "C:\d" + "\" + "f" + "." +
    // "bak".
    std::string result = ADDSLASH(EXTRACTPATH(path), pathSeparatorOf(path)) + EXTRACTNAMEONLY(path);
    if (extension.empty() || extension.front() != '.')
        result += '.';
    return result + std::string(extension);
}

std::string ADDSLASH(std::string_view text, char slash)
{
    std::string out(text);
    if (out.empty())
        return out;
    // With an explicit slash only that character counts as already present; without one, either
    // separator does.
    if (slash ? out.back() == slash : isPathSeparator(out.back()))
        return out;
    return out + (slash ? slash : pathSeparatorOf(text));
}

std::string REMOVESLASH(std::string_view text, char slash)
{
    std::string out(text);
    if (out.empty() || !(slash ? out.back() == slash : isPathSeparator(out.back())))
        return out;
    // A lone "/" or "\" and a "C:\" root keep their separator; removing it would leave empty text
    // or a drive-relative "C:".
    if (out.size() == 1 || out[out.size() - 2] == ':')
        return out;
    out.pop_back();
    return out;
}

std::string GETPATH(std::string_view list)
{
    return REMOVESLASH(list.substr(0, list.find(';')));
}

std::string MERGEPATH(std::string_view base, std::string_view relative)
{
    if (hasDriveLetter(relative) || isNetworkPath(relative))
        return std::string(relative);
    // A rooted path takes the base's drive: base "C:\x" with "\y" gives "C:\y". A base without a
    // drive leaves "\y" as it is.
    if (isRooted(relative))
        return EXTRACTDRIVE(base) + std::string(relative);
    std::string folder = GETPATH(base);
    // Each leading "..\" drops the base's last folder. Base "C:\a" with "..\x" leaves "C:", to
    // which ADDSLASH adds "\", giving "C:\x".
    while (startsWithParent(relative)) {
        const size_t last = lastSeparator(folder);
        folder = last == std::string::npos ? std::string() : folder.substr(0, last);
        relative.remove_prefix(3);
    }
    return ADDSLASH(folder, folder.empty() ? 0 : pathSeparatorOf(base)) + std::string(relative);
}

std::string REMOVEDOTS(std::string_view path)
{
    std::string out(path);
    // "\.\" -> "\"
    for (size_t i = 0; i + 2 < out.size();) {
        // i is not advanced after an erase, so a run like "\.\.\" collapses completely.
        if (isPathSeparator(out[i]) && out[i + 1] == '.' && isPathSeparator(out[i + 2]))
            out.erase(i, 2);
        else
            ++i;
    }
    // "\folder\.." -> ""
    for (size_t i = 0; i + 2 < out.size() + 0;) {
        // ".." must be a whole step ending at a separator or at the end, so a name such as "\..x"
        // is left alone.
        const bool parentStep = isPathSeparator(out[i]) && out[i + 1] == '.' && out[i + 2] == '.' &&
                                (i + 3 == out.size() || isPathSeparator(out[i + 3]));
        if (!parentStep) {
            ++i;
            continue;
        }
        // previous is the separator in front of the folder to be removed; when there is none
        // ("a\..\b") the step cannot be resolved and is skipped.
        const size_t previous = i == 0 ? std::string::npos : out.find_last_of("\\/", i - 1);
        if (previous == std::string::npos) {
            i += 3;
            continue;
        }
        // Erasing from previous through the ".." turns "C:\a\b\..\c" into "C:\a\c". Restarting at
        // previous lets a following "\.." remove the folder before it.
        out.erase(previous, i + 3 - previous);
        i = previous;
    }
    return out;
}

std::string RELFILEPATH(std::string_view paths, std::string_view base)
{
    // The base is uppercased once. RELFILEPATH1 compares ignoring case and copies text only from
    // the path, so the uppercase never reaches the result.
    const std::string upperBase = UPPER(GETPATH(base));
    std::string result;
    size_t start = 0;
    while (true) {
        const size_t end = paths.find(';', start);
        // A ";" is put back before every entry after the first, so the list keeps its shape, empty
        // entries included.
        if (start)
            result += ';';
        result += RELFILEPATH1(paths.substr(start, end == std::string_view::npos ? end : end - start), upperBase);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return result;
}

std::string RELFILEPATH1(std::string_view path, std::string_view base)
{
    if (equalIgnoringCase(path, base))
        return {};
    const bool sameDrive = hasDriveLetter(path) && hasDriveLetter(base) && equalIgnoringCase(path.substr(0, 2), base.substr(0, 2));
    const bool bothRooted = isRooted(path) && isRooted(base);
    if (!sameDrive && !bothRooted)
        return std::string(path);
    const char separator = pathSeparatorOf(path);
    // The drive is dropped only when both sides share it. REMOVEDOTS makes the two sides
    // comparable folder by folder, and the trailing separator added to the base lets its last
    // folder be counted.
    std::string rest = REMOVEDOTS(sameDrive ? path.substr(2) : path);
    std::string baseRest = REMOVEDOTS(ADDSLASH(sameDrive ? base.substr(2) : base, separator));
    while (true) {
        const std::string_view folder = firstFolder(rest);
        const std::string_view baseFolder = firstFolder(baseRest);
        // Trace: "C:\a\b\f.txt" against "C:\a\c" gives rest "\a\b\f.txt" and baseRest "\a\c\". The
        // folder "\a\" matches and is removed from both, then "b\" and "c\" differ.
        if (folder.empty() || baseFolder.empty() || !equalIgnoringCase(folder, baseFolder))
            break;
        const size_t length = folder.size();
        rest.erase(0, length);
        baseRest.erase(0, baseFolder.size());
    }
    // With not even the first folder in common, the rooted path is returned without its drive:
    // "C:\x\f" against "C:\y" gives "\x\f".
    if (!rest.empty() && isPathSeparator(rest.front()))
        return rest;
    std::string up;
    // One ".." step is added for each base folder left: baseRest "c\" gives "..\", so the trace
    // above ends as "..\b\f.txt".
    for (char c : baseRest)
        if (isPathSeparator(c))
            up += std::string("..") + separator;
    return up + rest;
}
