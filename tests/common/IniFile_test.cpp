/*
 * Tests IniFile, which finds sections and entries by name regardless of case, including
 * Windows-1252 letters. When a change is saved, only the affected line differs. SetEntry,
 * DeleteEntry and AddSection rewrite the file while keeping its permissions, create missing
 * folders, and return false rather than write a name or value that would add or break a line.
 * Tests compare raw bytes, so line endings are checked as well.
 */
#include "common/AnsiLiteral.h"
#include "common/IniFile.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fstream>

TEST(IniFile, ReadsEntriesIgnoringCaseAndBlanks)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    // Written as raw bytes, so the CRLF endings and Windows-1252 letters reach the parser
    // unchanged.
    writeBytes(path, "; comment\r\n"
                    "top=ignored\r\n"
                    "[General]\r\n"
                    "  Efectos = .T. \r\n"
                    "Vacío=\r\n"_ansi
                    "noequals line\r\n"
                    "Efectos=second\r\n"
                    "[AÑO]\r\n"_ansi
                    "Claveñ=España\r\n"_ansi);
    IniFile ini(path);
    struct Case { const char *section, *entry, *expected; };
    const Case cases[] = {
        {"GENERAL", "efectos", ".T."},        // first of two, trimmed
        {"general", "VACÍO"_ansi, ""},           // present but empty: not the default
        {"año"_ansi, "CLAVEÑ"_ansi, "España"_ansi},  // Windows-1252 letters fold too
        {"General", "missing", "dflt"},
        {"Missing", "Efectos", "dflt"},
        {"General", "noequals line", "dflt"},
        {"", "top", "dflt"},                   // lines before any section belong to none
    };
    // Values are trimmed, and the first of two duplicate entries wins. An empty value is returned
    // rather than the default. Lines without "=", or before the first section, are never entries.
    for (const auto &c : cases)
        EXPECT_EQ(ini.GetEntry(c.section, c.entry, "dflt"), c.expected) << c.section << "/" << c.entry;

    // GetSection lists each entry as name=value with the blanks around both removed. Duplicates
    // are kept, and lines without "=" are skipped.
    EXPECT_EQ(ini.GetSection("general"),
              (std::vector<std::string>{"Efectos=.T.", "Vacío="_ansi, "Efectos=second"}));
    EXPECT_TRUE(ini.GetSection("nothing").empty());
    EXPECT_EQ(IniFile(dir.file("none.ini")).GetEntry("S", "K", "d"), "d");
}

TEST(IniFile, ChangesTouchOnlyTheirOwnLine)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    const std::string original = "; keep me é\r\n"_ansi
                                 "[One]\r\n"
                                 "Key = old   \r\n"
                                 "Other=x\r\n"
                                 "\r\n"
                                 "[Two]\r\n"
                                 "Last=1";
    writeBytes(path, original);
    IniFile ini(path);

    // Only the value changes: the blanks before it and the name's spelling stay, while the old
    // trailing blanks go.
    ASSERT_TRUE(ini.SetEntry("one", "KEY", "núevo"_ansi));
    EXPECT_EQ(readBytes(path), "; keep me é\r\n"_ansi
                              "[One]\r\n"
                              "Key = núevo\r\n"_ansi
                              "Other=x\r\n"
                              "\r\n"
                              "[Two]\r\n"
                              "Last=1");

    // A new entry goes after the section's last entry, ahead of the blank line. Numbers and
    // logicals are written as 12.5 and .T., and an unknown section is appended at the end. CRLF is
    // used because the file already uses it, and the unterminated last line gains an ending first.
    ASSERT_TRUE(ini.SetEntry("One", "Added", 12.5));
    ASSERT_TRUE(ini.SetEntry("Two", "Flag", true));
    ASSERT_TRUE(ini.SetEntry("Three", "Empty", Value()));
    EXPECT_EQ(readBytes(path), "; keep me é\r\n"_ansi
                              "[One]\r\n"
                              "Key = núevo\r\n"_ansi
                              "Other=x\r\n"
                              "Added=12.5\r\n"
                              "\r\n"
                              "[Two]\r\n"
                              "Last=1\r\n"
                              "Flag=.T.\r\n"
                              "[Three]\r\n"
                              "Empty=\r\n");

    ASSERT_TRUE(ini.DeleteEntry("ONE", "other"));
    // Deleting from an absent entry or section still reports success.
    ASSERT_TRUE(ini.DeleteEntry("One", "never there"));
    ASSERT_TRUE(ini.DeleteEntry("Nowhere", "x"));
    EXPECT_EQ(ini.GetEntry("One", "Other", "gone"), "gone");
    EXPECT_EQ(ini.GetSection("One"), (std::vector<std::string>{"Key=núevo"_ansi, "Added=12.5"}));
}

TEST(IniFile, NewFileAndFolderAreCreatedWithPlainLineEnds)
{
    TempDir dir;
    const std::string path = dir.file("sub/dir/new.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.SetEntry("S", "K", "v"));
    ASSERT_TRUE(ini.SetEntry("S", "K2", "w"));
    // A file created from nothing uses plain LF line endings.
    EXPECT_EQ(readBytes(path), "[S]\nK=v\nK2=w\n");
    // Two objects on one file see each other's writes.
    EXPECT_EQ(IniFile(path).GetEntry("s", "k2"), "w");
}

TEST(IniFile, RefusesTextThatWouldBreakTheFile)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeBytes(path, "[S]\nK=v\n");
    IniFile ini(path);
    struct Case { const char *section, *entry, *value; };
    const Case cases[] = {
        {"S", "K", "line\n[Injected]"}, {"S", "K", "cr\rhere"}, {"S\n", "K", "v"}, {"S]x", "K", "v"},
        {"S", "a=b", "v"},              {"S", "[K", "v"},        {"S", ";K", "v"},  {"S", "  ", "v"},
    };
    // Refused: a line break anywhere, a "]" in a section, "=" in an entry name, an entry starting
    // with "[" or ";", and an entry of blanks only. After every refusal the file stays byte for
    // byte the same.
    for (const auto &c : cases)
        EXPECT_FALSE(ini.SetEntry(c.section, c.entry, c.value)) << c.section << "/" << c.entry;
    EXPECT_EQ(readBytes(path), "[S]\nK=v\n");
}

TEST(IniFile, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeBytes(path, "[S]\nK=v\n");
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
    IniFile ini(path);
    ASSERT_TRUE(ini.SetEntry("S", "K", "w"));
    // After the rewrite only the owner's read and write bits remain.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A file that cannot be written reports false (its folder is a plain file).
    IniFile blocked(dir.file("a.ini/inner.ini"));
    EXPECT_FALSE(blocked.SetEntry("S", "K", "x"));
    // The failed write to the other path leaves this file's last value in place.
    EXPECT_EQ(ini.GetEntry("S", "K"), "w");
}

TEST(IniFile, ListsAndAddsSections)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeBytes(path, "[One]\nK=v\n[Two\\Sub]\n");
    IniFile ini(path);
    // "one" matches One, so nothing is written. A "]" in the name is refused.
    ASSERT_TRUE(ini.AddSection("one"));  // present already: nothing written
    ASSERT_TRUE(ini.AddSection("Three"));
    EXPECT_FALSE(ini.AddSection("Bad]"));
    // Names come back spelled as in the file and in file order, backslash included.
    EXPECT_EQ(ini.GetSections(), (std::vector<std::string>{"One", "Two\\Sub", "Three"}));
    EXPECT_EQ(readBytes(path), "[One]\nK=v\n[Two\\Sub]\n[Three]\n");
    EXPECT_TRUE(IniFile::sameName("Año"_ansi, "aÑO"_ansi));
    EXPECT_FALSE(IniFile::sameName("A", "B"));
}
