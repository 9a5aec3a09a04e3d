/*
 * Tests how the program folder is chosen and how an installation found beside the executable moves
 * into the data folder. chooseProgramFolder gives the data home joined with the program name,
 * unless a file named portable stands in the executable's folder. moveInstallationBesideExecutable
 * moves the database, its -wal file, the key and the .cfg named after the program, keeps the key's
 * mode, and returns the moved names in that order. It moves nothing when the data folder already
 * holds a database, when there is none beside the executable, or when both folders are one.
 */
#include "common/ProgramFolder.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

} // namespace

TEST(ProgramFolder, DataHomeUnlessAPortableMarkerStandsBesideTheExecutable)
{
    TempDir executable;
    EXPECT_EQ(chooseProgramFolder(executable.path(), "/home/ana/.local/share", "Murvex"),
              "/home/ana/.local/share/Murvex");
    // An empty file is enough; only its presence is tested.
    writeBytes(executable.file("portable"), "");
    EXPECT_EQ(chooseProgramFolder(executable.path(), "/home/ana/.local/share", "Murvex"), executable.path());
}

TEST(ProgramFolder, AnInstallationBesideTheExecutableMovesWithItsKeyFile)
{
    TempDir executable, data;
    writeBytes(executable.file("Murvex.db"), "company");
    writeBytes(executable.file("Murvex.db-wal"), "last lines");
    writeBytes(executable.file("Murvex.key"), "CompanyPassword=x\n");
    ::chmod(executable.file("Murvex.key").c_str(), 0600);
    writeBytes(executable.file("Murvex.cfg"), "[Scanner]\n");
    // Neither this nor the executable itself is named as the program's files, so both must stay
    // where they are.
    writeBytes(executable.file("Other.db"), "not ours");
    writeBytes(executable.file("murvex"), "program");

    const std::vector<std::string> moved = moveInstallationBesideExecutable(executable.path(), data.path(), "Murvex");
    EXPECT_EQ(moved, (std::vector<std::string>{"Murvex.db", "Murvex.db-wal", "Murvex.key", "Murvex.cfg"}));
    for (const char *name : {"Murvex.db", "Murvex.db-wal", "Murvex.key", "Murvex.cfg"}) {
        EXPECT_TRUE(exists(data.file(name))) << name;
        EXPECT_FALSE(exists(executable.file(name))) << name;
    }
    struct stat keyStat{};
    ASSERT_EQ(::stat(data.file("Murvex.key").c_str(), &keyStat), 0);
    EXPECT_EQ(keyStat.st_mode & 0777, 0600u);
    EXPECT_TRUE(exists(executable.file("Other.db")));
    EXPECT_TRUE(exists(executable.file("murvex")));
}

TEST(ProgramFolder, NothingMovesOverAnInstallationInTheDataFolder)
{
    struct Case
    {
        const char *name;
        bool besideHasDatabase;
        bool dataHasDatabase;
    } cases[] = {{"data folder already in use", true, true}, {"nothing beside the executable", false, false}};
    for (const Case &c : cases) {
        TempDir executable, data;
        writeBytes(executable.file("Murvex.key"), "beside");
        if (c.besideHasDatabase)
            writeBytes(executable.file("Murvex.db"), "beside");
        if (c.dataHasDatabase)
            writeBytes(data.file("Murvex.db"), "in use");
        EXPECT_TRUE(moveInstallationBesideExecutable(executable.path(), data.path(), "Murvex").empty()) << c.name;
        EXPECT_TRUE(exists(executable.file("Murvex.key"))) << c.name;
        EXPECT_FALSE(exists(data.file("Murvex.key"))) << c.name;
    }
    // A portable installation is its own program folder: nothing to move.
    TempDir portable;
    writeBytes(portable.file("Murvex.db"), "here");
    EXPECT_TRUE(moveInstallationBesideExecutable(portable.path(), portable.path(), "Murvex").empty());
    EXPECT_TRUE(exists(portable.file("Murvex.db")));
}
