/*
 * Checks that TParametros loads defaults from an empty program folder, reads the ini file's
 * logical texts and writes its flags in the ".T."/".F." form that reads back. Each test points the
 * program folder at a temporary directory through ProgramFolderInTemp, so Cargar and Guardar work
 * on a fresh Murvex.cfg there.
 */
#include "scanner/ScannerParametros.h"

#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct ProgramFolderInTemp
{
    TempDir dir;
    // Member initialisers run before the constructor body, so this keeps the folder in use before
    // the switch, and the destructor puts it back.
    std::string before = programFolder();
    ProgramFolderInTemp()
    {
        SELFNAME("Murvex");
        setProgramFolder(dir.path());
    }
    ~ProgramFolderInTemp() { setProgramFolder(before); }
    IniFile ini() const { return IniFile(dir.file("Murvex.cfg")); }
};

}  // namespace

TEST(ScannerPreferences, AFreshFileGivesEffectsOnEnglishScannerOnPriceListOff)
{
    ProgramFolderInTemp folder;
    TParametros prefs;
    // The fields are set to the opposite of the expected defaults, so passing shows that Cargar
    // assigned them.
    prefs.Efectos = false;
    prefs.ScannerIngles = false;
    prefs.TarifasInventarios = true;
    prefs.Cargar();
    EXPECT_TRUE(prefs.Efectos);
    EXPECT_TRUE(prefs.ScannerIngles);
    EXPECT_FALSE(prefs.TarifasInventarios);
    EXPECT_EQ(prefs.Scale, 100);
}

TEST(ScannerPreferences, LogicalTextsOfTheIniFile)
{
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {{".T.", true}, {"T", true}, {"t", true}, {".t.", true},
                 {"", false},   {".F.", false}, {"F", false}, {"TRUE", false}, {"S", false}};
    ProgramFolderInTemp folder;
    for (const auto &c : cases) {
        folder.ini().SetEntry("GENERAL", "TarifasInventarios", std::string(c.text));
        folder.ini().SetEntry("GENERAL", "ScannerIngles", std::string(c.text));
        folder.ini().SetEntry("APARIENCIA", "Efectos", std::string(c.text));
        TParametros prefs;
        prefs.Cargar();
        EXPECT_EQ(prefs.TarifasInventarios, c.value) << '"' << c.text << '"';
        EXPECT_EQ(prefs.ScannerIngles, c.value) << '"' << c.text << '"';
        EXPECT_EQ(prefs.Efectos, c.value) << '"' << c.text << '"';
    }
}

TEST(ScannerPreferences, WrittenValuesReadBackAndUseTheIniForm)
{
    ProgramFolderInTemp folder;
    // With on false Guardar writes ".F." for Efectos and ".T." for ScannerIngles; with on true it
    // writes the reverse.
    for (bool on : {false, true}) {
        TParametros prefs;
        prefs.Efectos = on;
        prefs.ScannerIngles = !on;
        prefs.TarifasInventarios = on;
        prefs.Guardar();
        EXPECT_EQ(folder.ini().GetEntry("APARIENCIA", "Efectos"), on ? ".T." : ".F.");
        EXPECT_EQ(folder.ini().GetEntry("GENERAL", "ScannerIngles"), on ? ".F." : ".T.");
        TParametros read;
        read.Cargar();
        EXPECT_EQ(read.Efectos, on);
        EXPECT_EQ(read.ScannerIngles, !on);
        EXPECT_EQ(read.TarifasInventarios, on);
    }
}
