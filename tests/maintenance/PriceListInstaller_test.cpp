/*
 * Tests installPriceList, which unpacks the downloaded archive Tarifas.tmp and replaces Tarifas.db
 * only when the entry passes every check. The local fixture writes the price-list key file in
 * SetUp. request() adds a close callback that counts calls and copies the database at that moment,
 * so tests can prove the open list was closed before its file changed. expectOldDatabaseKept
 * gathers what must hold after any refusal. The last test uses the default request with no
 * callback or hook, so the installer's own database check does the refusing.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "data/SQLiteDataSource.h"
#include "maintenance/PriceListInstaller.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class PriceListInstallTest : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        writePriceListKey(folder());
    }

    PriceListInstall request()
    {
        PriceListInstall install = defaultPriceListInstall();
        install.closeOpenDatabase = [this] {
            ++closed;
            // This snapshot is taken inside the callback, so it shows the file's contents at the
            // moment of closing.
            databaseAtClose = readFile(file("Tarifas.db"));
        };
        return install;
    }

    // A refusal must leave the old file byte for byte, leave no .temp file, and never close the
    // open list.
    void expectOldDatabaseKept(const InstallResult &result, const std::string &words)
    {
        EXPECT_FALSE(result.installed);
        EXPECT_NE(result.error.find(words), std::string::npos) << result.error;
        EXPECT_EQ(readFile(file("Tarifas.db")), "old database");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.db.temp"))));
        EXPECT_EQ(closed, 0) << "the open price list stays open when nothing is replaced";
    }

    int closed = 0;
    std::string databaseAtClose;
};

}  // namespace

TEST_F(PriceListInstallTest, LargeEntryInLowerCaseIsInstalledWhole)
{
    // An entry larger than three unpack chunks makes the unpacker read it in at least four pieces.
    // Its lower-case name, placed after another entry, must still be found.
    const std::string database = priceListDatabase(3 * unpackChunkSize + 12345);
    ASSERT_GT(database.size(), 3 * unpackChunkSize);
    writeZip(file("Tarifas.tmp"), {{"leeme.txt", "hola"}, {"tarifas.db", database}});
    writeFile(file("Tarifas.db"), "old database");

    const InstallResult result = installPriceList(request());

    EXPECT_TRUE(result.installed) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(readFile(file("Tarifas.db")), database);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(databaseAtClose, "old database") << "closed before the file was replaced";
    // After a successful install, the downloaded .tmp is kept as Tarifas.zip.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file("Tarifas.zip"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.tmp"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.db.temp"))));
}

TEST_F(PriceListInstallTest, BadArchivesChangeNothing)
{
    // Noise barely compresses, so the archive is mostly entry data, and damage in the middle lands
    // inside that data.
    const std::string database = noise(2 * unpackChunkSize);
    writeZip(file("good.zip"), {{"Tarifas.db", database}});
    const std::string good = readFile(file("good.zip"));

    // The stored CRC of the entry (local header offset 14) no longer matches its data.
    std::string badCrc = good;
    badCrc[14] = char(badCrc[14] ^ 0x55);
    // The central directory repeats the CRC at offset 16 of its header; changing both copies keeps
    // the archive openable, so only the data check fails.
    const size_t central = badCrc.find(std::string("PK\x01\x02", 4));
    badCrc[central + 16] = char(badCrc[central + 16] ^ 0x55);
    // Compressed data damaged in the middle.
    std::string damaged = good;
    for (size_t i = 0; i < 64; ++i)
        damaged[good.size() / 2 + i] = char(damaged[good.size() / 2 + i] ^ 0xA5);

    // Neither name is exactly Tarifas.db at the archive's top level, so the archive has no entry
    // to install.
    writeZip(file("other.zip"), {{"Otras.db", database}, {"sub/Tarifas.db", database}});

    const struct
    {
        std::string archive;
        std::string words;
    } cases[] = {
        {"esto no es un zip", "No se ha podido abrir"},
        {good.substr(0, good.size() / 2), "No se ha podido abrir"},
        {badCrc, "dañado"_ansi},
        {damaged, "dañado"_ansi},
        {readFile(file("other.zip")), "no contiene"},
    };
    for (const auto &c : cases) {
        // Both files are rewritten on each pass so every case starts from the same state.
        writeFile(file("Tarifas.db"), "old database");
        writeFile(file("Tarifas.tmp"), c.archive);
        expectOldDatabaseKept(installPriceList(request()), c.words);
    }
}

TEST_F(PriceListInstallTest, EntryLargerThanTheLimitIsRefused)
{
    writeZip(file("Tarifas.tmp"), {{"TARIFAS.DB", std::string(1000000, 'x')}});
    writeFile(file("Tarifas.db"), "old database");
    PriceListInstall install = request();
    // The entry is 1,000,000 bytes and the limit is 999,999, so one byte over is enough to be
    // refused.
    install.maxSize = 999999;
    expectOldDatabaseKept(installPriceList(install), "tamaño máximo"_ansi);
}

TEST_F(PriceListInstallTest, CheckedDatabaseReplacesTheOldWhichStaysAsTheBackup)
{
    const std::string database = priceListDatabase(1000);
    writeZip(file("Tarifas.tmp"), {{"Tarifas.db", database}});
    writeFile(file("Tarifas.db"), "old database");
    const InstallResult result = installPriceList(request());
    EXPECT_TRUE(result.installed) << result.error;
    EXPECT_EQ(readFile(file("Tarifas.db")), database);
    // The replaced database is kept as Tarifas.bak.
    EXPECT_EQ(readFile(file("Tarifas.bak")), "old database");
}

// No hook is registered here: the installer's own check refuses whatever is not a price list
// of this installation.
TEST_F(PriceListInstallTest, WithoutAnyHookOnlyAPriceListOfThisInstallationIsInstalled)
{
    const std::string good = priceListDatabase(60000);
    // A whole page in the middle of the articles: the file still opens, its integrity check fails.
    std::string damaged = good;
    // Dividing before multiplying rounds down to a page boundary; for example, 200000 bytes gives
    // 200000/4096 = 48, then 24, then 98304. The assertion needs at least two pages, so the first
    // page is never the one overwritten.
    const size_t page = 4096, middle = good.size() / page / 2 * page;
    ASSERT_GT(middle, 0u);
    damaged.replace(middle, page, std::string(page, '\x5A'));
    std::string noPvp;
    {
        TempDir dir;
        TSQLiteDataSource db(dir.file("x.db"), testPriceListPassword);
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT)");
        db.Disconnect();
        noPvp = readFile(dir.file("x.db"));
    }
    const struct
    {
        const char *what;
        std::string database;
        std::string keyFile;
    } cases[] = {
        {"a random file", noise(600000, 9), ""},
        {"a list under another password", priceListDatabase(1000, 1, "otra-clave-16-car"), ""},
        {"a damaged list", damaged, ""},
        {"a list without prices", noPvp, ""},
        {"a good list, but no price-list key", good, "CompanyPassword=Clave-Empresa-16\n"},
    };
    // The fixture's reset must have left the close hook empty.
    ASSERT_FALSE(maintenanceHooks().closePriceList);
    for (const auto &c : cases) {
        // Only the last case changes the key file, to one without PriceListPassword; earlier cases
        // keep the key written by SetUp.
        if (!c.keyFile.empty())
            writeFile(file("Murvex.key"), c.keyFile);
        writeFile(file("Tarifas.db"), "old database");
        // Removing any backup first lets the check at the end prove that no backup was made in
        // this pass.
        QFile::remove(QString::fromStdString(file("Tarifas.bak")));
        writeZip(file("Tarifas.tmp"), {{"Tarifas.db", c.database}});
        const InstallResult result = installPriceList(defaultPriceListInstall());
        EXPECT_FALSE(result.installed) << c.what;
        EXPECT_NE(result.error.find("tarifas"), std::string::npos) << c.what << ": " << result.error;
        EXPECT_TRUE(readFile(file("Tarifas.db")) == "old database") << c.what;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.db.temp")))) << c.what;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.bak")))) << c.what;
    }
}
