#pragma once
// Taking paths apart and putting them together. Paths are program text (Windows-1252) and
// may be written with "\" or "/"; both separate folders. Where a procedure adds a
// separator it uses the one the path already uses ("\" for a path with a drive letter or
// backslashes, "/" otherwise). On this system a path beginning with a single "/" is
// rooted like a path after a drive letter.
#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

bool isPathSeparator(char c);
// The separator a path is written with.
char pathSeparatorOf(std::string_view path);
// The path as a Qt file name: Windows-1252 to Unicode, "\" to "/".
QString nativePath(std::string_view path);
// The path as the system's calls take it (open, stat, rename, SQLite): the Qt file name in
// the system's file-name encoding.
QByteArray systemFileName(std::string_view path);

// "C:" when characters 2 and 3 are ":\", else the empty text.
std::string EXTRACTDRIVE(std::string_view path);
// Everything before the last separator ("C:\" and "/" keep theirs); empty without one.
std::string EXTRACTPATH(std::string_view path);
// Everything after the last separator.
std::string EXTRACTNAME(std::string_view path);
// The file name without its extension.
std::string EXTRACTNAMEONLY(std::string_view path);
// The file name's extension without the dot, or the empty text.
std::string EXTRACTEXT(std::string_view path);
// The path with its extension replaced (or added); "bak" and ".bak" give the same.
std::string NEWFILEEXT(std::string_view path, std::string_view extension);
// The text with a separator appended when not empty and not already ending in one.
// Without slash, the path's own separator.
std::string ADDSLASH(std::string_view text, char slash = 0);
// The text without one trailing separator, except after a drive colon or a lone root.
std::string REMOVESLASH(std::string_view text, char slash = 0);
// The first entry of a ";"-separated list, without a trailing separator.
std::string GETPATH(std::string_view list = {});

// Joins a relative path to a base folder (the first entry of a ";" list); "..\" steps
// go up from the base; a path with a drive, a rooted path and a network path are not
// relative to the base.
std::string MERGEPATH(std::string_view base, std::string_view relative);
// Removes "\.\" and "folder\.." steps.
std::string REMOVEDOTS(std::string_view path);
// Every ";"-separated path made relative to the base.
std::string RELFILEPATH(std::string_view paths, std::string_view base);
// One path relative to the base (compared ignoring case); a path on another drive or
// not rooted is returned unchanged.
std::string RELFILEPATH1(std::string_view path, std::string_view base);
