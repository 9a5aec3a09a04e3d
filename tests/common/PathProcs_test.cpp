/*
 * Checks the path helpers on backslash paths with drives or server shares and on slash paths. The
 * helpers split a path into drive, folder, name and extension, replace an extension, add or remove
 * a trailing separator, and take the first entry of a semicolon list. Others join a base with a
 * relative path, fold "." and ".." steps, make a path relative to a base, and give a native file
 * name. Most tests are tables of a path and its expected results; each failure message names the
 * row that failed.
 */
#include "common/AnsiLiteral.h"
#include "common/PathProcs.h"

#include <gtest/gtest.h>

TEST(PathProcs, TakingPathsApart)
{
    // For a file at the root, the folder keeps its root separator ("C:\\", "/"). Only the last dot
    // of the name starts the extension, so "data.tar.gz" splits into "data.tar" and "gz".
    const struct { const char *path, *drive, *folder, *name, *nameOnly, *ext; } cases[] = {
        {"C:\\prog\\data.db", "C:", "C:\\prog", "data.db", "data", "db"},
        {"C:\\data.db", "C:", "C:\\", "data.db", "data", "db"},
        {"C:\\a.b\\file", "C:", "C:\\a.b", "file", "file", ""},  // a dot in a folder is no extension
        {"data.tar.gz", "", "", "data.tar.gz", "data.tar", "gz"},
        {"/opt/murvex/Murvex.db", "", "/opt/murvex", "Murvex.db", "Murvex", "db"},
        {"/file", "", "/", "file", "file", ""},
        {"C:/prog/x.txt", "C:", "C:/prog", "x.txt", "x", "txt"},
        {"\\\\server\\share\\f.x", "", "\\\\server\\share", "f.x", "f", "x"},
        {"", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EXTRACTDRIVE(c.path), c.drive) << c.path;
        EXPECT_EQ(EXTRACTPATH(c.path), c.folder) << c.path;
        EXPECT_EQ(EXTRACTNAME(c.path), c.name) << c.path;
        EXPECT_EQ(EXTRACTNAMEONLY(c.path), c.nameOnly) << c.path;
        EXPECT_EQ(EXTRACTEXT(c.path), c.ext) << c.path;
    }
}

TEST(PathProcs, NewFileExtension)
{
    // The extension may be given with or without its dot. When the name has no dot of its own, as
    // in "/srv/v1.2/Murvex", the new extension is appended rather than replacing text after the
    // folder's dot.
    const struct { const char *path, *ext, *result; } cases[] = {
        {"data.db", "bak", "data.bak"},
        {"data.db", ".bak", "data.bak"},
        {"C:\\prog\\data.db", "new", "C:\\prog\\data.new"},
        {"C:\\data.db", "lck", "C:\\data.lck"},
        {"/srv/m/Murvex.db", "bak", "/srv/m/Murvex.bak"},
        {"/srv/v1.2/Murvex", "log", "/srv/v1.2/Murvex.log"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NEWFILEEXT(c.path, c.ext), c.result) << c.path;
}

TEST(PathProcs, SlashesAndPathLists)
{
    // ADDSLASH adds the separator the path already uses, a backslash after a bare drive, and
    // nothing to empty text; the second argument picks another separator. REMOVESLASH keeps a
    // separator that is the root itself.
    EXPECT_EQ(ADDSLASH("C:\\x"), "C:\\x\\");
    EXPECT_EQ(ADDSLASH("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(ADDSLASH("/x"), "/x/");
    EXPECT_EQ(ADDSLASH("C:"), "C:\\");
    EXPECT_EQ(ADDSLASH(""), "");
    EXPECT_EQ(ADDSLASH("a", ';'), "a;");
    EXPECT_EQ(REMOVESLASH("C:\\x\\"), "C:\\x");
    EXPECT_EQ(REMOVESLASH("C:\\"), "C:\\");
    EXPECT_EQ(REMOVESLASH("/"), "/");
    EXPECT_EQ(REMOVESLASH("/x/"), "/x");
    EXPECT_EQ(REMOVESLASH("a;", ';'), "a");
    // Only the first entry of the semicolon list is taken, without its trailing separator; called
    // with no list, GETPATH gives empty text.
    EXPECT_EQ(GETPATH("C:\\x\\;D:\\y"), "C:\\x");
    EXPECT_EQ(GETPATH(), "");
}

TEST(PathProcs, MergePath)
{
    // A relative path is resolved against the first base entry. One starting with a backslash
    // keeps only the base's drive, while one with its own drive, a server share or a leading slash
    // replaces the base entirely.
    const struct { const char *base, *relative, *result; } cases[] = {
        {"C:\\prog\\bin", "..\\lst\\a.qzlst", "C:\\prog\\lst\\a.qzlst"},
        {"C:\\x;D:\\y", "f", "C:\\x\\f"},
        {"D:\\x", "\\lst", "D:\\lst"},
        {"D:\\x", "E:\\abs\\f", "E:\\abs\\f"},
        {"D:\\x", "\\\\server\\share\\f", "\\\\server\\share\\f"},
        {"C:\\a\\b\\c", "..\\..\\f", "C:\\a\\f"},
        {"C:\\", "f", "C:\\f"},
        {"", "f", "f"},
        {"/opt/murvex", "../lst/a", "/opt/lst/a"},
        {"/opt/murvex", "/etc/x", "/etc/x"},
        {"/opt/murvex/", "Murvex.cfg", "/opt/murvex/Murvex.cfg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MERGEPATH(c.base, c.relative), c.result) << c.base << " + " << c.relative;
}

TEST(PathProcs, RemoveDots)
{
    // A ".." that would climb above the root is kept rather than dropped: "C:\\a\\..\\..\\b" folds
    // one step and keeps the other.
    const struct { const char *path, *result; } cases[] = {
        {"C:\\a\\.\\b", "C:\\a\\b"},
        {"C:\\a\\b\\..\\c", "C:\\a\\c"},
        {"C:\\a\\..\\..\\b", "C:\\..\\b"},
        {"\\..\\x", "\\..\\x"},
        {"C:\\a\\b\\..", "C:\\a"},
        {"C:\\a\\..b\\c", "C:\\a\\..b\\c"},  // "..b" is a name, not a step up
        {"/a/./b/../c", "/a/c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(REMOVEDOTS(c.path), c.result) << c.path;
}

TEST(PathProcs, RelativePaths)
{
    // Folders compare without regard to case. A path on another drive, a relative path or a share
    // path comes back unchanged, and a path equal to its base gives empty text.
    const struct { const char *path, *base, *result; } cases[] = {
        {"C:\\prog\\lst\\a", "C:\\PROG\\BIN", "..\\lst\\a"},
        {"C:\\prog\\lst\\a", "D:\\X", "C:\\prog\\lst\\a"},
        {"C:\\PROG\\BIN", "C:\\prog\\bin", ""},
        {"C:\\prog\\bin\\lst\\a", "C:\\PROG\\BIN", "lst\\a"},
        {"C:\\other\\a", "C:\\PROG\\BIN", "\\other\\a"},  // rooted on the same drive
        {"C:\\prog\\other\\a", "C:\\PROG\\BIN\\X", "..\\..\\other\\a"},
        {"lst\\a", "C:\\PROG", "lst\\a"},
        {"\\\\srv\\share\\a", "C:\\PROG", "\\\\srv\\share\\a"},
        {"/opt/murvex/lst/a", "/opt/murvex", "lst/a"},
        {"/opt/other/x", "/opt/murvex", "../other/x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RELFILEPATH1(c.path, c.base), c.result) << c.path << " against " << c.base;
    // Each entry of the path list is made relative to the first base entry, "c:\\prog\\bin":
    // "..\\lst\\a", "D:\\x" unchanged, and "y".
    EXPECT_EQ(RELFILEPATH("C:\\prog\\lst\\a;D:\\x;C:\\prog\\bin\\y", "c:\\prog\\bin;E:\\z"), "..\\lst\\a;D:\\x;y");
}

TEST(PathProcs, NativeFileNames)
{
    EXPECT_EQ(nativePath("a\\b\\c.txt"), "a/b/c.txt");
    // Besides turning separators into slashes, nativePath yields the same characters from the
    // code-page text made by _ansi as QString reads from the UTF-8 literal.
    EXPECT_EQ(nativePath("/tmp/ñ"_ansi), QString::fromUtf8("/tmp/ñ"));
}
