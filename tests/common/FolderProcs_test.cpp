/*
 * Tests folder helpers. RECURSEMAKEDIR creates each missing level of a path and reports failure at
 * the first level it cannot make. GETTEMPFILE returns the first unused numbered name without
 * creating the file. ENCODEDIR and DECODEDIR swap the home folder for {USUARIO} and the program
 * folder for a relative path. The program folder is global, so the test that changes it restores
 * the old value.
 */
#include "common/FolderProcs.h"
#include "common/ProgramFolder.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
void touch(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
}

TEST(FolderProcs, RecurseMakeDirCreatesEveryMissingLevel)
{
    TempDir dir;
    EXPECT_TRUE(RECURSEMAKEDIR(dir.path()));  // all levels exist: nothing made
    // Slash and backslash both separate levels, and a trailing separator is accepted.
    EXPECT_TRUE(RECURSEMAKEDIR(dir.file("a/b\\c/")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("a/b/c"))).isDir());
}

TEST(FolderProcs, RecurseMakeDirStopsAtALevelThatCannotBeMade)
{
    TempDir dir;
    touch(dir.file("file"));
    EXPECT_FALSE(RECURSEMAKEDIR(dir.file("file/below")));
    const std::string tooLong(300, 'x');
    // A 300-character level cannot be made. "made", the level before it, is still created and left
    // in place.
    EXPECT_FALSE(RECURSEMAKEDIR(dir.file("made/" + tooLong + "/below")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("made"))).isDir());  // the level before stays
}

TEST(FolderProcs, RecurseMakeDirFailsWithoutWriteAccess)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    TempDir dir;
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.file("locked"))));
    ::chmod(dir.file("locked").c_str(), 0555);
    // Mode 0555 removes write access, so "x" cannot be made. The mode is put back afterwards so
    // TempDir can delete the folder.
    EXPECT_FALSE(RECURSEMAKEDIR(dir.file("locked/x/y")));
    ::chmod(dir.file("locked").c_str(), 0755);
}

TEST(FolderProcs, TempFileTakesTheFirstFreeNumber)
{
    TempDir dir;
    touch(dir.file("TMP1.tmp"));
    touch(dir.file("TMP2.tmp"));
    EXPECT_EQ(GETTEMPFILE(dir.path()), dir.file("TMP3.tmp"));
    // The extension and prefix default to tmp and TMP. A trailing slash on the folder gives the
    // same joined path.
    EXPECT_EQ(GETTEMPFILE(dir.path() + "/", "spl", "LST"), dir.file("LST1.spl"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("TMP3.tmp"))));
    EXPECT_EQ(GETTEMPFILE().rfind(QDir::tempPath().toStdString() + "/TMP", 0), 0u);
}

TEST(FolderProcs, EncodeAndDecodeFolders)
{
    const std::string home = QDir::homePath().toStdString();
    EXPECT_EQ(ENCODEDIR(home + "/listados"), "{USUARIO}/listados");
    EXPECT_EQ(DECODEDIR("{USUARIO}/listados"), home + "/listados");

    const std::string saved = programFolder();
    setProgramFolder("/opt/murvex");
    EXPECT_EQ(ENCODEDIR("/opt/murvex/lst/a.qzlst"), "lst/a.qzlst");
    EXPECT_EQ(DECODEDIR("lst/a.qzlst"), "/opt/murvex/lst/a.qzlst");
    // A relative path is resolved against the program folder, and ".." climbs out of it.
    EXPECT_EQ(DECODEDIR("../otro/b"), "/opt/otro/b");
    setProgramFolder(saved);
}
