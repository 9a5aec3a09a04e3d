/*
 * Tests the company object on the single-company file Murvex.db: creating, opening and closing it,
 * rebuilds driven by stored module versions, encryption of a plain file at open, trimming and
 * cutting of the event log, pictures taken from the configuration, permissions and login, register
 * and change marks, and the profile file. Most tests work through the fixture's company object and
 * its helpers, which open direct connections, run the plain SQLite tool or the independent
 * decryptor, and count logged rebuilds. Dialogs, alerts, the error handler and the build-window
 * factory are replaced by name for a test and put back before it ends. The repair tests fill a
 * shop, close it, damage the file at byte level, and compare what an open or REPARAR keeps against
 * an independent page-by-page scan of the damaged file.
 */
#include "data/Empresas.h"

#include "AcceptingWindow.h"
#include "CompanyFixture.h"
#include "DataTestSupport.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "common/ProgramFolder.h"
#include "data/CaptureLineColumns.h"
#include "data/DataSourceUi.h"
#include "data/DatabaseBuilder.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

TEST_F(CompanyTest, CreatesTheMissingDatabaseAndOpensIt)
{
    // Before the file exists CanOpen is false. Crear with an empty code in a single-company
    // program makes Murvex.db.
    EXPECT_FALSE(company->CanOpen());
    ASSERT_TRUE(company->Crear("", "Mi tienda"));
    EXPECT_TRUE(company->lOpen);
    EXPECT_TRUE(company->lReady);
    EXPECT_EQ(company->cFileName, "Murvex.db");
    EXPECT_EQ(ODB, company->oDb);
    EXPECT_TRUE(company->CanOpen());
    // A fresh creation leaves no backup.
    EXPECT_FALSE(exists("Murvex.bak"));
    ASSERT_TRUE(company->oConfig);
    EXPECT_EQ(company->oConfig->FieldGet("Nombre").text(), "Mi tienda");
    // Each module's stored version must equal its declared one. The default of -1 makes a missing
    // row fail the comparison.
    for (const auto &module : ALLMODULES())
        EXPECT_EQ(company->oDb->QueryValue("SELECT VersionDB FROM VersionDB WHERE Modulo=?", -1, {module->cName}).number(),
                  module->nVersionDB)
            << module->cName;

    // Closing clears the open flag, the shared database pointer and the file name.
    ASSERT_TRUE(company->Cerrar());
    EXPECT_FALSE(company->lOpen);
    EXPECT_FALSE(ODB);
    EXPECT_EQ(company->cFileName, "");

    // Open again: no rebuild when every stored version equals the declared one.
    ASSERT_TRUE(company->Abrir());
    EXPECT_EQ(company->cNombre, "Mi tienda");
    EXPECT_FALSE(exists("Murvex.bak"));
    EXPECT_EQ(rebuildsLogged(*company->oDb), 0);
}

TEST_F(CompanyTest, AMissingOrLowerModuleVersionRebuildsOnce)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    company->oDb->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1','Camisa')");
    ASSERT_TRUE(company->Cerrar());

    // The two cases are a stored version below the declared one for one module, and a missing
    // version row for another.
    struct Case { const char *change; };
    const Case cases[] = {
        {"UPDATE VersionDB SET VersionDB=7 WHERE Modulo='Murvex'"},
        {"DELETE FROM VersionDB WHERE Modulo='QZBase'"},
    };
    int expectedRebuilds = 0;
    for (const auto &c : cases) {
        // The change is made through a direct connection while the company is closed.
        connect()->Execute(c.change);
        // The backup is removed before each open, so finding it afterwards proves this open made a
        // new one.
        QFile::remove(QString::fromStdString(path("Murvex.bak")));
        ASSERT_TRUE(company->Abrir()) << c.change;
        // The log survives rebuilds, so the count is cumulative: 1 after the first case, 2 after
        // the second.
        ++expectedRebuilds;
        EXPECT_TRUE(exists("Murvex.bak")) << c.change;
        EXPECT_EQ(rebuildsLogged(*company->oDb), expectedRebuilds) << c.change;
        EXPECT_EQ(company->oDb->QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='A1'").text(), "Camisa");
        for (const auto &module : ALLMODULES())
            EXPECT_EQ(company->oDb->QueryValue("SELECT VersionDB FROM VersionDB WHERE Modulo=?", -1, {module->cName})
                          .number(),
                      module->nVersionDB);
        ASSERT_TRUE(company->Cerrar());
    }
}

TEST_F(CompanyTest, CreatingOverAnExistingFileKeepsItsRows)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    company->oDb->Execute("INSERT INTO Documentos(Tipo,Fecha,Hora) VALUES('IN','2026-01-02','10:00')");
    ASSERT_TRUE(company->Cerrar());
    // Creating over an existing file with an empty name keeps its rows, its name and its single
    // Config row.
    ASSERT_TRUE(company->Crear("", ""));
    EXPECT_EQ(company->oDb->QueryValue("SELECT Count(*) FROM Documentos", 0).number(), 1);
    EXPECT_EQ(company->cNombre, "Tienda");
    EXPECT_EQ(company->oDb->QueryValue("SELECT Count(*) FROM Config", 0).number(), 1);
}

TEST_F(CompanyTest, APlainFileIsEncryptedAtOpenAndReopens)
{
    TMurvexModule::setPasswordSource([] { return std::string(); });
    ASSERT_TRUE(company->Crear("", "Sin cifrar"));
    ASSERT_TRUE(company->Cerrar());
    bool ok = false;
    EXPECT_EQ(runSqliteCli(path("Murvex.db"), "SELECT Nombre FROM Config", &ok), "Sin cifrar");
    ASSERT_TRUE(ok);
    // A copy left behind by an encryption that was cut short does no harm.
    std::ofstream(path("Murvex.db.cif$")) << "half written";

    TMurvexModule::setPasswordSource({});
    ASSERT_TRUE(company->Abrir());
    EXPECT_EQ(company->cNombre, "Sin cifrar");
    ASSERT_TRUE(company->Cerrar());
    // The half-written copy is gone after the open that encrypted the file.
    EXPECT_FALSE(exists("Murvex.db.cif$"));

    // No longer readable as a plain file; the independent decryptor reads it with the password.
    runSqliteCli(path("Murvex.db"), "SELECT Nombre FROM Config", &ok);
    EXPECT_FALSE(ok);
    runEncStream(companyPassword, "decrypt " + shellQuote(path("Murvex.db")) + " " + shellQuote(path("plain.db")), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(runEncStream("", "query " + shellQuote(path("plain.db")) + " 'SELECT Nombre FROM Config'"), "Sin cifrar");
    EXPECT_EQ(runEncStream("", "check " + shellQuote(path("plain.db"))), "ok");

    // The next open needs the password and gets it through the not-a-database retry.
    ASSERT_TRUE(company->Abrir());
    EXPECT_EQ(company->cNombre, "Sin cifrar");
}

// While the database is marked busy, Cerrar keeps trying for about three seconds, beeping, and
// then refuses with the company still open. The lower bound of 2900 ms leaves room for timer
// granularity.
TEST_F(CompanyTest, ClosingWhileBusyRefusesAfterAboutThreeSeconds)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    int beeps = 0;
    auto oldBeep = dataSourceUi().beep;
    dataSourceUi().beep = [&] { ++beeps; };
    company->oDb->SetBusy(1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(company->Cerrar());
    const qint64 waited = timer.elapsed();
    // At least the three seconds; the upper limit is a hang guard, ten times that.
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 30000);
    EXPECT_TRUE(company->lOpen);
    EXPECT_EQ(ODB, company->oDb);
    EXPECT_GE(beeps, 1);
    company->oDb->SetBusy(0);
    // The beep is put back before the busy mark is no longer needed, and the close succeeds.
    dataSourceUi().beep = oldBeep;
    EXPECT_TRUE(company->Cerrar());
    EXPECT_FALSE(company->lOpen);
}

TEST_F(CompanyTest, TheEventLogIsTrimmedAboveSixtyFiveThousandFiveHundredThirtySixRows)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    TDataSource &db = *company->oDb;
    // A recursive CTE inserts N rows named 'fila 1' to 'fila N' in one statement.
    const std::string fill = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?) "
                             "INSERT INTO Logging(Info) SELECT 'fila '||x FROM n";
    struct Case { int rows; int expected; };
    // 65537 rows keep the newest 49153 plus the line about the trim; 65536 are left alone.
    const Case cases[] = {{65537, 49153 + 1}, {65536, 65536}};
    for (const auto &c : cases) {
        db.Execute("DELETE FROM Logging");
        db.Execute(fill, {c.rows});
        company->SaveLog();
        EXPECT_EQ(db.QueryValue("SELECT Count(*) FROM Logging", 0).number(), c.expected) << c.rows;
    }
    // After the last case (65536 rows, untouched), the oldest row is still there.
    EXPECT_EQ(db.QueryValue("SELECT Min(Info) FROM Logging WHERE Info LIKE 'fila %'").text(), "fila 1");

    db.Execute("DELETE FROM Logging");
    db.Execute(fill, {65537});
    company->SaveLog();
    EXPECT_EQ(db.QueryValue("SELECT Count(*) FROM Logging WHERE Info='fila 16384'", 0).number(), 0);
    EXPECT_EQ(db.QueryValue("SELECT Count(*) FROM Logging WHERE Info='fila 16385'", 0).number(), 1);
    EXPECT_EQ(db.QueryValue("SELECT Count(*) FROM Logging WHERE Info=?", 0, {EmpresaWords::trimmedLog}).number(), 1);
}

TEST_F(CompanyTest, LogLinesAreCutToTheirColumns)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    // Op, table and info are given 4, 40 and 100 characters, and must come back cut to 3, 32 and
    // 80. Proc names the calling function, which here is the test body.
    company->SaveLog("UPDX", std::string(40, 'T'), std::string(100, 'i'));
    Row row = company->oDb->QueryRow("SELECT Op,Tabla,Info,Proc FROM Logging ORDER BY N DESC LIMIT 1");
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0].text(), "UPD");
    EXPECT_EQ(row[1].text(), std::string(32, 'T'));
    EXPECT_EQ(row[2].text(), std::string(80, 'i'));
    EXPECT_NE(row[3].text().find("TestBody"), std::string::npos) << row[3].text();
}

TEST_F(CompanyTest, RefreshInstallsTheNamedPicturesOfTheConfiguration)
{
    List installed;
    // Captures the list of [name, picture] pairs that Refresh installs.
    registerFunction(EmpresaNames::setPictures, [&](const std::vector<Value> &args) {
        installed = *args.at(0).list();
        return Value();
    });
    ASSERT_TRUE(company->Crear("", "Tienda"));
    company->oDb->Execute("UPDATE Config SET PictureCantidad='999,999.99', PictureImporte='99,999,999', "
                          "PicturePrecio='999,999.999', LenCodArt=6");
    company->Refresh();
    unregisterFunction(EmpresaNames::setPictures);

    auto picture = [&](const std::string &name) {
        for (const auto &pair : installed)
            if (pair.at(0).text() == name)
                return pair.at(1).text();
        return std::string("<missing>");
    };
    struct Case { const char *name, *picture; };
    // Each base name gets "@E " plus the Config picture, and its z form gets "@EZ ". The t forms
    // are wider: "999,999.99" becomes "999,999,999.99", and timporte has no decimals. stock
    // repeats the quantity picture, and codart is LenCodArt X characters, here 6.
    const Case cases[] = {
        {"cantidad", "@E 999,999.99"},       {"zcantidad", "@EZ 999,999.99"},
        {"tcantidad", "@E 999,999,999.99"},  {"ztcantidad", "@EZ 999,999,999.99"},
        {"importe", "@E 99,999,999"},        {"timporte", "@E 999,999,999"},  // no decimals
        {"ztimporte", "@EZ 999,999,999"},    {"precio", "@E 999,999.999"},
        {"zprecio", "@EZ 999,999.999"},      {"stock", "@E 999,999.99"},
        {"zstock", "@EZ 999,999.99"},        {"codart", "XXXXXX"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picture(c.name), c.picture) << c.name;
    // No name twice from the other picture columns.
    int quantities = 0;
    for (const auto &pair : installed)
        quantities += pair.at(0).text() == "cantidad";
    EXPECT_EQ(quantities, 1);
}

TEST_F(CompanyTest, WithoutUsersEverythingIsAllowed)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    // Without users Permisos returns false, every access is granted, and PedirUsuario succeeds
    // with level 99.
    EXPECT_FALSE(company->Permisos());
    EXPECT_TRUE(company->Acceder("TEmpresa:Borrar", "B", true));
    EXPECT_TRUE(company->Acceder("Nadie:LoDeclara"));
    EXPECT_TRUE(company->PedirUsuario());
    EXPECT_EQ(company->nNivelAcceso, 99);
}

TEST_F(CompanyTest, WithUsersPermissionsFollowTheLevels)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    MAINMODULE()->lPermisos = true;
    company->oDb->Execute("INSERT INTO Usuarios(Usuario,Nivel,Clave,CambiarClave) VALUES('ana',2,'','')");
    // Overrides the access level of 'tempresa:compactar' to 3, with no level for adding and 1 for
    // deleting.
    company->oDb->Execute("INSERT INTO Permisos(Clase,Nombre,Acceso,Alta,Baja) VALUES('tempresa:compactar','',3,NULL,1)");
    ASSERT_TRUE(company->Permisos());
    company->nNivelAcceso = 2;
    struct Case { const char *name, *action; bool granted; };
    // The cases agree with access being granted when the user's level is at most the required one.
    // Level 2 reaches 2 and 3, but not 1 or 0, and never a missing level. An action letter the
    // code does not know falls back to the access level.
    const Case cases[] = {
        {"TEmpresa:Abrir", "", true},        // level 2
        {"TEmpresa:Borrar", "", false},      // level 0: administrators only
        {"TEmpresa:Compactar", "", true},    // overridden to 3
        {"TEmpresa:Compactar", "A", false},  // add: none, nobody
        {"TEmpresa:Compactar", "B", false},  // delete: 1
        {"TEmpresa:Compactar", "Q", true},   // unknown letter: access
        {"Nadie:LoDeclara", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(company->Acceder(c.name, c.action), c.granted) << c.name << " " << c.action;
    company->nNivelAcceso = 0;
    EXPECT_TRUE(company->Acceder("TEmpresa:Borrar"));

    // No login dialog in this program: the prompt cannot succeed.
    EXPECT_FALSE(company->PedirUsuario());
    EXPECT_EQ(company->nNivelAcceso, 99);
    // A login dialog that answers a known user (any case) lets the user in and stores a new password.
    company->oDb->Execute("UPDATE Usuarios SET CambiarClave='S'");
    registerFunction(EmpresaNames::loginDialog, [](const std::vector<Value> &) { return Value(List{"ANA", "nueva"}); });
    EXPECT_TRUE(company->PedirUsuario());
    unregisterFunction(EmpresaNames::loginDialog);
    EXPECT_EQ(company->cUsuario, "ana");
    EXPECT_EQ(company->nNivelAcceso, 2);
    Row user = company->oDb->QueryRow("SELECT Clave,CambiarClave FROM Usuarios");
    EXPECT_EQ(user.at(0).text(), company->HashClave("nueva", user.at(0).text().substr(0, 8)));
    // The change-password mark is cleared after the new password is stored.
    EXPECT_EQ(user.at(1).text(), "");
}

TEST_F(CompanyTest, RegisterAndChangeMarksGetDistinctTimes)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    TDataSource &db = *company->oDb;
    // The scanner's database does not keep these tables; this test makes them.
    db.Execute("CREATE TABLE RegistroDatos(Fecha DATETIME, Tienda VARCHAR(1), Usuario VARCHAR(40), "
               "Dispositivo VARCHAR(20), Origen VARCHAR(15), Op VARCHAR(3), Tabla VARCHAR(32), Registro VARCHAR(40), "
               "Info MEMOTEXT, PRIMARY KEY(Fecha,Tienda))");
    db.Execute("CREATE TABLE Sincronizar(Tabla VARCHAR(20), Clave VARCHAR(20), Borrado VARCHAR(1), "
               "LastUpdate DATETIME, PRIMARY KEY(Tabla,Clave))");
    // Fecha is part of RegistroDatos' key together with Tienda, so two entries made in quick
    // succession must get times at least 1 ms apart. The 50-character record is cut to 40.
    ASSERT_TRUE(company->Registrar("New", "Articulos", std::string(50, 'R'), "alta"));
    ASSERT_TRUE(company->Registrar("Upd", "Articulos", "A1", Value()));
    Rows rows = db.QueryArray("SELECT Fecha,Registro FROM RegistroDatos ORDER BY Fecha");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GE(rows[1][0].timestamp().msec - rows[0][0].timestamp().msec, 1);
    EXPECT_EQ(rows[0][1].text(), std::string(40, 'R'));

    ASSERT_TRUE(company->SetUpdated("Articulos", "A1"));
    ASSERT_TRUE(company->SetUpdated("Articulos", 7, true));
    // The key (Tabla, Clave) makes the second mark for A1 replace the first. Its LastUpdate is
    // therefore later than the mark for 7.
    ASSERT_TRUE(company->SetUpdated("Articulos", "A1"));  // replaces the first mark
    rows = db.QueryArray("SELECT Clave,Borrado,LastUpdate FROM Sincronizar ORDER BY Clave");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].text(), "7");
    EXPECT_EQ(rows[0][1].text(), "S");
    EXPECT_EQ(rows[1][0].text(), "A1");
    EXPECT_EQ(rows[1][1].text(), "");
    EXPECT_GT(rows[1][2].timestamp().msec, rows[0][2].timestamp().msec);

    // An error that another try cannot mend reaches the error handler once and ends the call.
    db.Execute("DROP TABLE RegistroDatos");
    int reported = 0;
    ErrorHandler before = setErrorHandler([&](const ErrorObject &) { ++reported; });
    EXPECT_FALSE(company->Registrar("Del", "Articulos", "A1"));
    setErrorHandler(before);
    EXPECT_GE(reported, 1);
    EXPECT_LE(reported, 2);
}

TEST_F(CompanyTest, ProfileRoundTripsThroughTheIniFileWithAnEncipheredPassword)
{
    // SavePerfil works without an open company. The password must not be stored in plain text.
    company->cDbServer = "db.example";
    company->cDbUser = "tienda";
    company->SetDbPassword("s3creto");
    company->SavePerfil();
    std::ifstream in(path("Murvex.cfg"));
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find("s3creto"), std::string::npos);
    EXPECT_NE(content.find("Server=db.example"), std::string::npos);

    auto loaded = TEmpresa::New();
    EXPECT_EQ(loaded->cDbServer, "db.example");
    EXPECT_EQ(loaded->cDbUser, "tienda");
    EXPECT_TRUE(loaded->lSQLite);  // the scanner's module supports SQLite only
    EXPECT_FALSE(loaded->lMySQL);
}

// The word REPARAR asks once; a No leaves the file as it was.
TEST_F(CompanyTest, RepairRebuildsTheExistingDatabaseKeepingItsRows)
{
    // A row written before any repair lets each pass check that a rebuild keeps data.
    ASSERT_TRUE(company->Crear("", "Tienda"));
    company->oDb->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1','Camisa')");
    ASSERT_TRUE(company->Cerrar());
    // The No pass comes first, so it can show that no backup is made. The Yes pass then makes one
    // backup and exactly one logged rebuild.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        int questions = 0;
        registerFunction(EmpresaNames::askNoYes, [&](const Arguments &arguments) {
            ++questions;
            EXPECT_NE(arguments.at(0).text().find("¿Desea repararla ahora?"_ansi), std::string::npos);
            return Value(yes);
        });
        EXPECT_EQ(company->Reparar(), yes);
        EXPECT_EQ(exists("Murvex.bak"), yes);
        ASSERT_TRUE(company->Abrir());
        unregisterFunction(EmpresaNames::askNoYes);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(company->oDb->QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='A1'").text(), "Camisa");
        EXPECT_EQ(rebuildsLogged(*company->oDb), yes ? 1 : 0);
        ASSERT_TRUE(company->Cerrar());
    }
}

TEST(CompanyIntegrity, OnlyExactlyOneRowOkPasses)
{
    struct Case { Rows rows; bool passed; };
    // Only a single row with a single value exactly "ok" passes. An empty result, two rows,
    // another case, a trailing space, error lines, a null and an extra column all fail.
    const Case cases[] = {
        {{{Value("ok")}}, true},
        {{}, false},
        {{{Value("ok")}, {Value("ok")}}, false},
        {{{Value("OK")}}, false},
        {{{Value("ok ")}}, false},
        {{{Value("*** in database main ***")}, {Value("Page 5: never used")}}, false},
        {{{Value()}}, false},
        {{{Value("ok"), Value("extra")}}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(integrityCheckPassed(cases[i].rows), cases[i].passed) << "case " << i;
}

TEST_F(CompanyTest, AnEncryptionThatCannotFinishLeavesThePlainFileAsItWas)
{
    TMurvexModule::setPasswordSource([] { return std::string(); });
    ASSERT_TRUE(company->Crear("", "Sin cifrar"));
    ASSERT_TRUE(company->Cerrar());
    TMurvexModule::setPasswordSource({});
    // The place of the encrypted copy is taken by a folder: the copy cannot be made.
    ASSERT_TRUE(QDir(QString::fromStdString(m_dir.path())).mkdir("Murvex.db.cif$"));
    int reported = 0;
    ErrorHandler before = setErrorHandler([&](const ErrorObject &) { ++reported; });
    EXPECT_FALSE(company->Abrir());
    setErrorHandler(before);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(company->lOpen);
    bool ok = false;
    EXPECT_EQ(runSqliteCli(path("Murvex.db"), "SELECT Nombre FROM Config", &ok), "Sin cifrar");
    EXPECT_TRUE(ok);

    ASSERT_TRUE(QDir(QString::fromStdString(m_dir.path())).rmdir("Murvex.db.cif$"));
    // With the folder gone the open encrypts the file, and the plain tool can no longer read it.
    ASSERT_TRUE(company->Abrir());
    runSqliteCli(path("Murvex.db"), "SELECT Nombre FROM Config", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(CompanyTest, AKeyFileWithoutTheDatabasesPasswordIsSaidNotToMatch)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    ASSERT_TRUE(company->Cerrar());
    // The key file holds other keys but no company password.
    const std::string otherKeys = "HashKey=0123456789ABCDEF\nProfileKey=perfil-16-chars!\n";
    std::ofstream(path("Murvex.key")) << otherKeys;

    std::vector<std::string> reported;
    ErrorHandler old = setErrorHandler([&](const ErrorObject &error) { reported.push_back(error.description); });
    // The open fails with a message that names the database file.
    EXPECT_FALSE(company->Abrir());
    setErrorHandler(old);
    ASSERT_FALSE(reported.empty());
    EXPECT_NE(reported.front().find("no corresponde a la base de datos Murvex.db"), std::string::npos)
        << reported.front();
    // No new random password that could never open the file.
    std::ifstream keys(path("Murvex.key"));
    const std::string content((std::istreambuf_iterator<char>(keys)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, otherKeys);

    // With its password back, the database opens as before.
    std::ofstream(path("Murvex.key")) << "CompanyPassword=" << companyPassword << "\n" << otherKeys;
    EXPECT_TRUE(company->Abrir());
    EXPECT_EQ(company->cNombre, "Tienda");
}

// Each pass removes the database, its backup and the kept original, so it starts from a new file.
TEST_F(CompanyTest, ADamagedDocumentTableIsSaidAtOpenAndTheRepairOffered)
{
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repaired" : "not repaired");
        for (const char *extension : {"db", "bak", "original"})
            QFile::remove(QString::fromStdString(path(std::string("Murvex.") + extension)));
        ASSERT_TRUE(company->Crear("", ""));
        int page = 0;
        {
            auto db = connect();
            db->Execute("INSERT INTO Documentos(Tipo) VALUES('IN')");
            for (int i = 1; i <= 20; ++i)
                db->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(1,?,'A',1)", {i});
            // The root page number of Lineas is read so that exactly that page can be overwritten.
            page = int(db->QueryValue("SELECT rootpage FROM sqlite_master WHERE name='Lineas'").number());
        }
        ASSERT_TRUE(company->Cerrar());
        ASSERT_GT(page, 1);
        {
            std::fstream file(path("Murvex.db"), std::ios::in | std::ios::out | std::ios::binary);
            // Page numbers start at 1, so the page begins at (page - 1) × 4096 bytes; for root
            // page 5 that is offset 16384. The whole page is filled with one filler byte.
            file.seekp(std::streamoff(page - 1) * 4096);
            file.write(std::string(4096, '\x5A').data(), 4096);
        }

        std::vector<std::string> questions, alerts;
        registerFunction(EmpresaNames::askNoYes, [&](const Arguments &arguments) {
            questions.push_back(arguments.at(0).text());
            return Value(repair);
        });
        registerFunction(EmpresaNames::alert, [&](const Arguments &arguments) {
            alerts.push_back(arguments.at(0).text());
            return Value();
        });
        // The build window is replaced by one that accepts. Both the repair and the refusal path
        // open the company.
        setBuildWindowFactory([] { return std::make_unique<AcceptingWindow>(); });
        const bool opened = company->Abrir();
        setBuildWindowFactory({});
        unregisterFunction(EmpresaNames::askNoYes);
        unregisterFunction(EmpresaNames::alert);

        EXPECT_TRUE(opened);
        // Exactly one question is asked, and it names the damaged table.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("¿Desea repararla ahora?"_ansi), std::string::npos);
        EXPECT_NE(questions[0].find("Lineas"), std::string::npos);
        if (!repair) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_NE(alerts[0].find("sigue dañada"_ansi), std::string::npos);
        } else {
            // The repair says what it kept.
            ASSERT_EQ(alerts.size(), 1u);
            // The repair keeps the one pending document and says so. Captures can be written
            // again, and the damaged file is kept as Murvex.original.
            EXPECT_NE(alerts[0].find("Se ha reparado la base de datos. Se han salvado 1 documentos pendientes"),
                      std::string::npos)
                << alerts[0];
            // Scans go in again, and the damaged original is kept.
            EXPECT_TRUE(ODB->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(1,99,'B',1)"));
            EXPECT_TRUE(exists("Murvex.original"));
        }
        ASSERT_TRUE(company->Cerrar());
    }
}

// A company file emptied (0 bytes) or left without any table holds nothing to keep: the open
// rebuilds the program's tables without a question or an error, and the shop can work again.
TEST_F(CompanyTest, AnEmptiedDatabaseIsRebuiltAtOpen)
{
    // The empty file is made either as a zero-byte file or by dropping every table.
    for (const bool zeroBytes : {true, false}) {
        SCOPED_TRACE(zeroBytes ? "0 bytes" : "no tables");
        for (const char *extension : {"db", "bak", "original"})
            QFile::remove(QString::fromStdString(path(std::string("Murvex.") + extension)));
        if (zeroBytes) {
            std::ofstream(path("Murvex.db"), std::ios::trunc);
        } else {
            ASSERT_TRUE(company->Crear("", ""));
            ASSERT_TRUE(company->Cerrar());
            auto db = connect();
            // Every table is dropped except SQLite's own internal ones.
            for (const Row &row : db->QueryArray("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"))
                ASSERT_TRUE(db->Execute("DROP TABLE \"" + row.at(0).text() + "\""));
            db->Disconnect();
        }

        // Questions, alerts and error messages all go into one list, which must stay empty: the
        // rebuild happens silently.
        std::vector<std::string> shown;
        registerFunction(EmpresaNames::askNoYes, [&](const Arguments &arguments) {
            shown.push_back(arguments.at(0).text());
            return Value(false);
        });
        registerFunction(EmpresaNames::alert, [&](const Arguments &arguments) {
            shown.push_back(arguments.at(0).text());
            return Value();
        });
        int errors = 0;
        const ErrorHandler previous = setErrorHandler([&](const ErrorObject &error) {
            ++errors;
            shown.push_back(error.description);
        });
        setBuildWindowFactory([] { return std::make_unique<AcceptingWindow>(); });
        const bool opened = company->Abrir();
        setBuildWindowFactory({});
        setErrorHandler(previous);
        unregisterFunction(EmpresaNames::askNoYes);
        unregisterFunction(EmpresaNames::alert);

        EXPECT_TRUE(opened);
        EXPECT_EQ(errors, 0);
        EXPECT_TRUE(shown.empty()) << shown.front();
        ASSERT_TRUE(company->oConfig);
        EXPECT_TRUE(ODB->Execute("INSERT INTO Documentos(Tipo) VALUES('IN')"));
        const int rebuilds = rebuildsLogged(*company->oDb);
        ASSERT_TRUE(company->Cerrar());
        // Opened again, it is a database like any other: no second rebuild.
        ASSERT_TRUE(company->Abrir());
        EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM Documentos").number(), 1);
        EXPECT_EQ(rebuildsLogged(*company->oDb), rebuilds);
        ASSERT_TRUE(company->Cerrar());
    }
}

namespace {

// A shop's database with a catalogue, pending documents (articles "P...") and sent ones
// (articles "S..."); the lines' keys as "table|number|line|article".
std::set<std::string> fillShop(TDataSource &db)
{
    std::set<std::string> lines;
    const auto documents = [&](int from, int to) {
        for (int number = from; number <= to; ++number) {
            const bool sent = number > 30;
            const std::string header = sent ? "Enviados" : "Documentos";
            const std::string table = sent ? "EnviadosLineas" : "Lineas";
            db.Execute("INSERT INTO " + header +
                           "(Numero,Tipo,Fecha,Hora,IdEnvio) VALUES(?,'IN','2026-12-01','10:00',?)",
                       {number, "Envio" + std::to_string(number)});
            for (int line = 1; line <= 45; ++line) {
                const std::string article = (sent ? "S" : "P") + std::to_string(number * 100 + line);
                db.Execute("INSERT INTO " + table +
                               "(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe) "
                               "VALUES(?,?,'2026-12-01','10:00',?,'8400000000017',?,2.5,?)",
                           {number, line, article, line, line * 2.5});
                lines.insert(table + "|" + std::to_string(number) + "|" + std::to_string(line) + "|" + article);
            }
        }
    };
    // Documents 1–20 go in before the 1500-article catalogue and 21–40 after it. In total that is
    // 1350 pending lines and 450 sent ones, all in one transaction.
    db.BeginTrans();
    documents(1, 20);
    // Every seventh article gets a 5000-character description, so the catalogue takes many more
    // pages.
    for (int a = 1; a <= 1500; ++a)
        db.Execute("INSERT INTO Articulos(Codigo,Nombre,Descripcion,Precio1) VALUES(?,?,?,?)",
                   {"A" + std::to_string(a), "Artículo "_ansi + std::to_string(a),
                    std::string(size_t(a % 7 == 0 ? 5000 : 20), 'd'), a * 1.5});
    documents(21, 40);
    db.CommitTrans();
    return lines;
}

// The lines a page-by-page read of the file finds, as fillShop gives them.
std::set<std::string> linesOnThePages(const std::string &file)
{
    // A record of the lines' tables holds every stored column of the line, in its order.
    constexpr auto &stored = storedLineColumns;
    std::set<std::string> found;
    // The scanner is told how many columns a line record holds. Each output line is one record as
    // a JSON array.
    std::istringstream output(runPageScan(companyPassword, file, int(stored.size())));
    for (std::string json; std::getline(output, json);) {
        const QJsonArray values = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
        const std::string article = values.at(stored.at(LineColumn::Articulo)).toString().toStdString();
        // Only records with exactly the line's column count and an article starting with P or S
        // are taken. Others, such as catalogue or header records, are skipped.
        if (values.size() != qsizetype(stored.size()) || article.empty() || (article[0] != 'P' && article[0] != 'S'))
            continue;
        found.insert(std::string(article[0] == 'P' ? "Lineas" : "EnviadosLineas") + "|" +
                     std::to_string(values.at(stored.at(LineColumn::Numero)).toInt()) + "|" +
                     std::to_string(values.at(stored.at(LineColumn::NLinea)).toInt()) + "|" + article);
    }
    return found;
}

std::set<std::string> linesKept(TDataSource &db)
{
    std::set<std::string> kept;
    // Builds keys in the same form as fillShop, so the sets can be compared directly.
    for (const char *table : {"Lineas", "EnviadosLineas"})
        for (const Row &row : db.QueryArray(std::string("SELECT Numero,NLinea,Articulo FROM ") + table))
            kept.insert(std::string(table) + "|" + numberToText(row.at(0).number()) + "|" +
                        numberToText(row.at(1).number()) + "|" + row.at(2).text());
    return kept;
}

}  // namespace

// A database the engine cannot read from its first look at the schema (cut short, or with
// 200 bytes of its first page damaged, its header among them) is repaired when the program
// starts and when it is started with REPARAR: every line that a page-by-page read of the
// damaged file finds is kept, in its table, the damaged file stays as the backup, and the
// user is told how many documents and lines were saved.
TEST_F(CompanyTest, ADatabaseDamagedWhereItsSchemaLiesIsRepairedPageByPage)
{
    // Each of the three kinds of damage is repaired once at start and once through REPARAR.
    const struct
    {
        const char *damage;
        bool viaRepairWord;
    } cases[] = {
        {"cut short", false},         {"first page", false},         {"first bytes", false},
        {"cut short", true},          {"first page", true},          {"first bytes", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.damage) + (c.viaRepairWord ? ", REPARAR" : ", start"));
        for (const char *extension : {"db", "bak", "original"})
            QFile::remove(QString::fromStdString(path(std::string("Murvex.") + extension)));
        ASSERT_TRUE(company->Crear("", ""));
        std::set<std::string> written;
        {
            auto db = connect();
            written = fillShop(*db);
        }
        ASSERT_TRUE(company->Cerrar());
        {
            const std::string name = path("Murvex.db");
            if (std::string(c.damage) == "cut short") {
                // The last pages go, with lines of the last documents on them.
                ASSERT_EQ(::truncate(name.c_str(), off_t(QFileInfo(QString::fromStdString(name)).size() - 8 * 4096)), 0);
            } else {
                std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
                // "first page" damages bytes 100–299, just past the 100-byte SQLite header. "first
                // bytes" damages bytes 0–199, header included.
                const std::streamoff at = std::string(c.damage) == "first page" ? 100 : 0;
                std::string bytes(200, '\0');
                file.seekg(at);
                file.read(bytes.data(), 200);
                // Complementing each byte guarantees that every damaged byte differs from what was
                // there.
                for (char &b : bytes)
                    b = char(~b);
                file.seekp(at);
                file.write(bytes.data(), 200);
            }
        }
        const std::string damaged = fileBytes(path("Murvex.db"));
        const std::set<std::string> found = linesOnThePages(path("Murvex.db"));
        // The scan of the damaged file must find more than 100 lines. When nothing was cut away it
        // finds every written line.
        ASSERT_GT(found.size(), 100u);
        if (std::string(c.damage) != "cut short") {
            EXPECT_EQ(found, written);
        }

        std::vector<std::string> questions, alerts;
        registerFunction(EmpresaNames::askNoYes, [&](const Arguments &arguments) {
            questions.push_back(arguments.at(0).text());
            return Value(true);
        });
        registerFunction(EmpresaNames::alert, [&](const Arguments &arguments) {
            alerts.push_back(arguments.at(0).text());
            return Value();
        });
        int errors = 0;
        const ErrorHandler previous = setErrorHandler([&](const ErrorObject &) { ++errors; });
        setBuildWindowFactory([] { return std::make_unique<AcceptingWindow>(); });
        // Reparar is called only in the REPARAR cases; start cases count as repaired and go
        // straight to the open.
        const bool repaired = !c.viaRepairWord || company->Reparar();
        const bool opened = company->Abrir();
        setBuildWindowFactory({});
        setErrorHandler(previous);
        unregisterFunction(EmpresaNames::askNoYes);
        unregisterFunction(EmpresaNames::alert);

        EXPECT_TRUE(repaired);
        ASSERT_TRUE(opened);
        EXPECT_EQ(errors, 0);
        // One question, the word's or the open's.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("¿Desea repararla ahora?"_ansi), std::string::npos) << questions[0];
        const std::set<std::string> kept = linesKept(*ODB);
        // Every line the scan found must be kept. std::includes on the two sorted sets also shows
        // the repair invented no line.
        for (const std::string &line : found)
            EXPECT_TRUE(kept.count(line)) << "lost: " << line;
        EXPECT_TRUE(std::includes(written.begin(), written.end(), kept.begin(), kept.end()));
        ASSERT_EQ(alerts.size(), 1u);
        const std::string pending = numberToText(ODB->QueryValue("SELECT Count(*) FROM Documentos").number());
        const std::string pendingLines = numberToText(ODB->QueryValue("SELECT Count(*) FROM Lineas").number());
        // The counts in the alert must match the tables' counts after the repair.
        EXPECT_NE(alerts[0].find("Se han salvado " + pending + " documentos pendientes con " + pendingLines + " l"),
                  std::string::npos)
            << alerts[0];
        EXPECT_NE(alerts[0].find("Murvex.bak"), std::string::npos) << alerts[0];
        EXPECT_GT(ODB->QueryValue("SELECT Count(*) FROM Documentos").number(), 0);
        // Captures go on in the repaired file; the damaged one is kept as it was.
        EXPECT_TRUE(ODB->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(1,99,'B',1)"));
        // The backup holds exactly the damaged bytes, and no temporary file is left behind.
        EXPECT_EQ(fileBytes(path("Murvex.bak")), damaged);
        EXPECT_FALSE(exists("Murvex.sv$"));
        ASSERT_TRUE(company->Cerrar());
    }
}
