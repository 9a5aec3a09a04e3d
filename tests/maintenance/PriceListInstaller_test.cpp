#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "maintenance/PriceListInstaller.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class PriceListInstallTest : public MaintenanceTest
{
protected:
    PriceListInstall request()
    {
        PriceListInstall install = defaultPriceListInstall();
        install.closeOpenDatabase = [this] {
            ++closed;
            databaseAtClose = readFile(file("Tarifas.db"));
        };
        return install;
    }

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
    const std::string database = noise(3 * unpackChunkSize + 12345);
    writeZip(file("Tarifas.tmp"), {{"leeme.txt", "hola"}, {"tarifas.db", database}});
    writeFile(file("Tarifas.db"), "old database");

    const InstallResult result = installPriceList(request());

    EXPECT_TRUE(result.installed) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(readFile(file("Tarifas.db")), database);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(databaseAtClose, "old database") << "closed before the file was replaced";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file("Tarifas.zip"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.tmp"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.db.temp"))));
}

TEST_F(PriceListInstallTest, BadArchivesChangeNothing)
{
    const std::string database = noise(2 * unpackChunkSize);
    writeZip(file("good.zip"), {{"Tarifas.db", database}});
    const std::string good = readFile(file("good.zip"));

    // The stored CRC of the entry (local header offset 14) no longer matches its data.
    std::string badCrc = good;
    badCrc[14] = char(badCrc[14] ^ 0x55);
    const size_t central = badCrc.find(std::string("PK\x01\x02", 4));
    badCrc[central + 16] = char(badCrc[central + 16] ^ 0x55);
    // Compressed data damaged in the middle.
    std::string damaged = good;
    for (size_t i = 0; i < 64; ++i)
        damaged[good.size() / 2 + i] = char(damaged[good.size() / 2 + i] ^ 0xA5);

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
    install.maxSize = 999999;
    expectOldDatabaseKept(installPriceList(install), "tamaño máximo"_ansi);
}

TEST_F(PriceListInstallTest, CheckedDatabaseReplacesTheOldWhichStaysAsTheBackup)
{
    writeZip(file("Tarifas.tmp"), {{"Tarifas.db", "new database"}});
    writeFile(file("Tarifas.db"), "old database");
    PriceListInstall install = request();
    std::string checked;
    install.checkDatabase = [&](const std::string &path) {
        checked = readFile(path);
        return std::string();
    };
    const InstallResult result = installPriceList(install);
    EXPECT_TRUE(result.installed) << result.error;
    EXPECT_EQ(checked, "new database");
    EXPECT_EQ(readFile(file("Tarifas.db")), "new database");
    EXPECT_EQ(readFile(file("Tarifas.bak")), "old database");
}

TEST_F(PriceListInstallTest, DatabaseThatFailsItsCheckIsNotInstalled)
{
    writeZip(file("Tarifas.tmp"), {{"Tarifas.db", "garbage"}});
    writeFile(file("Tarifas.db"), "old database");
    PriceListInstall install = request();
    install.checkDatabase = [](const std::string &) { return std::string("no se puede leer"); };
    expectOldDatabaseKept(installPriceList(install), "no se puede leer");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("Tarifas.bak"))));
}

TEST_F(PriceListInstallTest, TheProgramsCheckIsTheDefault)
{
    maintenanceHooks().checkPriceList = [](const std::string &) { return std::string("refused"); };
    EXPECT_EQ(defaultPriceListInstall().checkDatabase("x"), "refused");
}
