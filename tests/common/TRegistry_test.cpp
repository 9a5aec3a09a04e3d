/*
 * Tests the registry emulation that QZRegistry keeps in INI files, one file for the current-user
 * root and one for the local-machine root. RegistryFiles points both roots at a temporary folder
 * before any key is opened. The tests check key creation, case-insensitive and relative opening,
 * failure after a missing level, typed values, the file's permissions and the stored text.
 */
#include "common/AnsiLiteral.h"
#include "common/QZRegistry.h"

#include "common/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace {

// Points both roots at files of a temporary folder for one test.
struct RegistryFiles
{
    // dir is declared first so it exists before user and machine build their paths from it, since
    // members initialise in declaration order.
    TempDir dir;
    std::string user = dir.file("user/Murvex.ini");
    std::string machine = dir.file("machine/Murvex.ini");
    // Must run before any QZRegistry is made, so every key in the test lands in these files.
    RegistryFiles()
    {
        TRegistry::setStoreFile(TRegistry::HKEY_CURRENT_USER, user);
        TRegistry::setStoreFile(TRegistry::HKEY_LOCAL_MACHINE, machine);
    }
};

}  // namespace

TEST(Registry, OpeningAPathStopsAtTheFirstMissingLevel)
{
    RegistryFiles files;
    {
        QZRegistry reg;
        // Creating a path creates every missing level on the way.
        ASSERT_EQ(reg.CreateKey("A\\X\\C"), TRegistry::Success);
        EXPECT_EQ(reg.currentKey(), "A\\X\\C");
    }
    QZRegistry reg;
    // Key names match regardless of case.
    EXPECT_EQ(reg.OpenKey("a\\x"), TRegistry::Success);  // a key with keys below it exists
    EXPECT_EQ(reg.OpenKey("C"), TRegistry::Success);      // relative to the open key
    EXPECT_TRUE(IniFile::sameName(reg.currentKey(), "A\\X\\C"));

    // The path is resolved below the open key C, so no such path exists there.
    EXPECT_EQ(reg.OpenKey("A\\B\\C"), TRegistry::KeyNotFound);  // C is not below C
    reg.CloseKey();
    EXPECT_EQ(reg.OpenKey("A\\B\\C"), TRegistry::KeyNotFound);
    // After a failed open no key is current: reads return the default and writes fail.
    EXPECT_EQ(reg.hCurrentKey, 0u);
    EXPECT_EQ(reg.GetString("Anything", "dflt"), "dflt");
    EXPECT_FALSE(reg.SetString("Anything", "v"));

    // The machine root is another file.
    QZRegistry machine(TRegistry::HKEY_LOCAL_MACHINE);
    // Keys created under the user root don't appear under the machine root.
    EXPECT_EQ(machine.OpenKey("A\\X\\C"), TRegistry::KeyNotFound);
}

TEST(Registry, ValuesRoundTripInThePrivateUserFile)
{
    RegistryFiles files;
    QZRegistry reg;
    ASSERT_EQ(reg.CreateKey("Software\\Quastelbrin\\Murvex\\Config"), TRegistry::Success);
    EXPECT_TRUE(reg.SetNumeric("Scale", 125.5));
    EXPECT_TRUE(reg.SetLogical("DpiAware", true));
    EXPECT_TRUE(reg.SetLogical("SaveGrids", false));
    EXPECT_TRUE(reg.SetString("Fuente", "Café Sans"_ansi));
    // A value containing a line break is refused.
    EXPECT_FALSE(reg.SetString("Bad", "two\nlines"));
    reg.CloseKey();

    QZRegistry again;
    ASSERT_EQ(again.OpenKey("SOFTWARE\\quastelbrin\\Murvex\\Config"), TRegistry::Success);
    EXPECT_EQ(again.GetNumeric("Scale", 100), 125.5);
    EXPECT_EQ(again.GetNumeric("Missing", -1), -1);
    // A stored value that isn't a number reads as the default.
    EXPECT_EQ(again.GetNumeric("Fuente", 7), 7);  // not a number
    EXPECT_TRUE(again.GetLogical("DpiAware", false));
    EXPECT_FALSE(again.GetLogical("SaveGrids", true));
    EXPECT_TRUE(again.GetLogical("Missing", true));
    EXPECT_EQ(again.GetString("Fuente"), "Café Sans"_ansi);
    EXPECT_TRUE(again.DeleteValue("Fuente"));
    EXPECT_EQ(again.GetString("Fuente", "gone"), "gone");

    struct stat info {};
    ASSERT_EQ(::stat(files.user.c_str(), &info), 0);
    // The user's file is readable and writable only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The key path becomes the section and the number is stored as text.
    EXPECT_EQ(IniFile(files.user).GetEntry("Software\\Quastelbrin\\Murvex\\Config", "Scale"), "125.5");
}
