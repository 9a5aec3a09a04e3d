/*
 * Tests XParametros against preference stores kept in plain files. The fixture points the user and
 * machine registry roots at files in a temporary folder, points the program folder at that same
 * folder, and seeds values under the configuration key through an IniFile. Each test builds a
 * fresh XParametros and calls Cargar, which reads the user's key when it exists and otherwise the
 * machine's, filling values the key lacks with defaults. Guardar writes back only to the user's
 * key. The destructor restores the program folder, so the fixture must live for the whole test.
 */
#include "common/Parametros.h"

#include "common/CallByName.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "common/QZRegistry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Registry files and the program folder (for the INI file) in a temporary folder.
struct PreferenceFiles
{
    // Members are initialised in declaration order, so dir must come before user and machine,
    // which build their paths from it.
    TempDir dir;
    std::string user = dir.file("user/Murvex.ini");
    std::string machine = dir.file("machine/Murvex.ini");
    // Captured while the members are initialised, before the constructor body changes the program
    // folder, so the destructor can put the old one back.
    std::string folderBefore = programFolder();
    PreferenceFiles()
    {
        SELFNAME("Murvex");
        // Each root gets its own file, so a test can seed the user's key and the machine's key
        // apart.
        TRegistry::setStoreFile(TRegistry::HKEY_CURRENT_USER, user);
        TRegistry::setStoreFile(TRegistry::HKEY_LOCAL_MACHINE, machine);
        // The .cfg file a test writes into the temporary folder is then the one Cargar reads.
        setProgramFolder(dir.path());
    }
    ~PreferenceFiles() { setProgramFolder(folderBefore); }

    const std::string key = "Software\\Quastelbrin\\Murvex\\Config";
    // Opens the file anew on each call and sets every pair as text; an empty value is stored as an
    // empty entry, not left out.
    void store(const std::string &file, const std::vector<std::pair<std::string, std::string>> &values) const
    {
        IniFile ini(file);
        for (const auto &[name, value] : values)
            ini.SetEntry(key, name, value);
    }
};

}  // namespace

// Neither store file is written, so Cargar finds no key and leaves the constructor's values as
// they are.
TEST(Parametros, WithNoKeyTheDefaultsStay)
{
    PreferenceFiles files;
    XParametros prefs;
    prefs.Cargar();
    EXPECT_EQ(prefs.Scale, 100);
    EXPECT_TRUE(prefs.Impresora.isNil());
    EXPECT_TRUE(prefs.ImpresoraLabel.isNil());
    EXPECT_EQ(prefs.CajonCmd, "");  // the code defaults come only from a load
    EXPECT_EQ(prefs.Fuente, "Microsoft Sans Serif");
}

TEST(Parametros, TheUsersKeyComesFirstThenTheMachines)
{
    PreferenceFiles files;
    files.store(files.machine, {{"Scale", "150"}, {"AbrirEmpresa", "01"}, {"AvisarCopias", "7"},
                                {"Sincronizar", "1"}, {"CajonCmd", ""}, {"OrientacionFactura", "H"}});
    {
        XParametros prefs;
        prefs.Cargar();
        EXPECT_EQ(prefs.Scale, 150);
        EXPECT_EQ(prefs.AbrirEmpresa, "01");
        // The stored 7 is not kept as it is: it loads as 3.
        EXPECT_EQ(prefs.AvisarCopias, 3);
        EXPECT_EQ(prefs.Sincronizar, 1);
        EXPECT_EQ(prefs.CajonCmd, "\\27p\\00dd");
        EXPECT_EQ(prefs.InitTiqueCmd, "\\27@\\R\\11\\27t\\02");
        EXPECT_EQ(prefs.TipoImpresoraLabel, "A4");
        // The letter H loads as the number 2, and Guardar writes 2 back as H.
        EXPECT_EQ(prefs.OrientacionFactura, 2);
        EXPECT_EQ(prefs.Impresora, Value(""));  // loaded: an empty text, not none
        // The listing default printer stays nil even though Impresora itself became an empty text.
        EXPECT_TRUE(listingDefaultPrinter().isNil());
    }
    // Once the user has a key of their own, the machine's is not read at all.
    files.store(files.user, {{"Scale", "125"}});
    // A fresh object, so the first load's values cannot carry over; AbrirEmpresa and Sincronizar
    // go back to empty and 0.
    XParametros prefs;
    prefs.Cargar();
    EXPECT_EQ(prefs.Scale, 125);
    EXPECT_EQ(prefs.AbrirEmpresa, "");
    EXPECT_EQ(prefs.Sincronizar, 0);
}

// The user's key holds old-style entries, and the .cfg file's TAREAS section supplies TareaStock
// and TareaCerrarLista.
TEST(Parametros, SaveAndLoadRoundTripThroughTheUsersKey)
{
    PreferenceFiles files;
    files.store(files.user, {{"Sincronizar", "1"}, {"Fondo", "old.jpg"}, {"Posicion", "3"}});
    std::ofstream(files.dir.file("Murvex.cfg")) << "[TAREAS]\nAvisarStock=S\nCerrarLista=N\n";

    int backgroundReloads = 0;
    // Counts calls to the function registered under this name. It is unregistered before the count
    // is checked, so later tests do not reach this lambda.
    registerFunction(loadBackgroundFunction, [&](const std::vector<Value> &) { ++backgroundReloads; return Value(); });
    XParametros saved;
    saved.Cargar();
    EXPECT_EQ(saved.Sincronizar, 1);  // from the old logical value
    EXPECT_EQ(saved.TareaStock, "S");
    EXPECT_EQ(saved.TareaCerrarLista, "N");
    saved.Fondo = "";
    saved.Impresora = "PDF";
    saved.Scale = 125;
    saved.DpiAware = true;
    saved.SaveGrids = false;
    saved.OrientacionFactura = 2;
    saved.DestinoCopia = "/media/copias";
    saved.AvisarCopias = 2;
    saved.ClaveAPIGemini = "token";
    // Tarea values come from the .cfg file, not the key: this change is not written, and the next
    // load reads S again.
    saved.TareaStock = "never written";
    saved.Guardar();
    unregisterFunction(loadBackgroundFunction);
    EXPECT_EQ(backgroundReloads, 1);

    IniFile user(files.user);
    // An emptied Fondo is removed from the key, and so is Posicion, which was never touched.
    EXPECT_EQ(user.GetEntry(files.key, "Fondo", "gone"), "gone");
    EXPECT_EQ(user.GetEntry(files.key, "Posicion", "gone"), "gone");
    // Sincronizar is saved under the name SincronizarTiendas.
    EXPECT_EQ(user.GetEntry(files.key, "SincronizarTiendas"), "1");
    EXPECT_EQ(user.GetEntry(files.key, "Sincronizar"), "1");  // the old value is left as it is
    EXPECT_EQ(user.GetEntry(files.key, "OrientacionFactura"), "H");
    EXPECT_EQ(user.GetEntry(files.key, "TareaStock", "absent"), "absent");
    EXPECT_EQ(user.GetEntry(files.key, "LectorIngles", "absent"), "absent");

    XParametros loaded;
    loaded.Cargar();
    EXPECT_EQ(loaded.Scale, 125);
    EXPECT_TRUE(loaded.DpiAware);
    EXPECT_FALSE(loaded.SaveGrids);
    EXPECT_EQ(loaded.OrientacionFactura, 2);
    EXPECT_EQ(loaded.DestinoCopia, "/media/copias");
    EXPECT_EQ(loaded.AvisarCopias, 2);
    EXPECT_EQ(loaded.ClaveAPIGemini, "token");
    EXPECT_EQ(loaded.Impresora, Value("PDF"));
    // After the load, the listing default printer follows Impresora.
    EXPECT_EQ(listingDefaultPrinter(), Value("PDF"));
    EXPECT_EQ(loaded.TareaStock, "S");

    // An empty printer removes the value.
    loaded.Impresora = "";
    loaded.Guardar();
    EXPECT_EQ(user.GetEntry(files.key, "Impresora", "gone"), "gone");
}
