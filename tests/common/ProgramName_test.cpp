/*
 * Tests the program's name, its INI file, short version, about form and development mark. SELFNAME
 * with no argument answers from the title or the executable's name until a name is set, after
 * which the set name wins. SELFINI gives an IniFile for the .cfg named after the program in the
 * program folder. The tests change the shared applicationInfo and program folder and restore them
 * before they end.
 */
#include "common/ApplicationInfo.h"
#include "common/CallByName.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ProgramName, RegisteredNameIsKeptOnceSet)
{
    // The first answer comes from the title, or the executable's file name.
    const std::string first = SELFNAME();
    EXPECT_FALSE(first.empty());
    SELFNAME("Murvex");
    applicationInfo().title = "Otro";
    EXPECT_EQ(SELFNAME(), "Murvex");
    EXPECT_EQ(FUNCEXECUTE("SelfName").text(), "Murvex");  // also found by name
    applicationInfo().title.clear();
}

TEST(ProgramName, IniFileBesideTheProgramAndNewEachTime)
{
    TempDir dir;
    const std::string saved = programFolder();
    setProgramFolder(dir.path());
    SELFNAME("Murvex");
    IniFile a = SELFINI();
    IniFile b = SELFINI();
    EXPECT_EQ(a.path(), dir.file("Murvex.cfg"));
    ASSERT_TRUE(a.SetEntry("General", "Clave", "valor"));
    // b was opened before a wrote, yet it reads the value, so the entry reached the file.
    EXPECT_EQ(b.GetEntry("General", "Clave"), "valor");
    setProgramFolder(saved);
}

TEST(ProgramName, ShortVersion)
{
    const struct { const char *version, *shortVersion; } cases[] = {
        {"1.2.3", "1.02"}, {"10.2.1", "10.2"}, {"1.25", "1.25"}, {"1.2", "1.2"}, {"7", "7"}, {"2.0.15", "2.00"},
    };
    const std::string saved = applicationInfo().version;
    for (const auto &c : cases) {
        applicationInfo().version = c.version;
        EXPECT_EQ(APPVERSION(), c.shortVersion) << c.version;
    }
    applicationInfo().version = saved;
}

TEST(ProgramName, AboutFormOnlyWhenTheProgramHasOne)
{
    // With no TAcercaDe registered the result is nil. Once registered, it receives the flag as its
    // single argument, and if it throws, the result is nil again.
    EXPECT_TRUE(ACERCADE(true).isNil());
    std::vector<Value> received;
    registerFunction("TAcercaDe", [&](const Arguments &a) { received = a; return Value("form"); });
    EXPECT_EQ(ACERCADE(true).text(), "form");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].logical());
    registerFunction("TAcercaDe", [](const Arguments &) -> Value { throw std::runtime_error("roto"); });
    EXPECT_TRUE(ACERCADE().isNil());
    unregisterFunction("TAcercaDe");
}

TEST(ProgramName, DevelopmentMarkBesideTheExecutable)
{
    TempDir dir;
    const std::string saved = applicationInfo().fileName;
    applicationInfo().fileName = dir.file("murvex");
    EXPECT_FALSE(isDevelopmentInstallation(true));
    // The mark is the executable's file name followed by ".dev".
    QFile mark(QString::fromStdString(dir.file("murvex.dev")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    EXPECT_TRUE(isDevelopmentInstallation(true));
    applicationInfo().fileName = saved;
}
