/*
 * Sets up the shared fixture for maintenance tests and provides the helpers that build their
 * inputs: ZIP archives, bytes that compress poorly, encrypted price-list databases and the key
 * file. MaintenanceTest::SetUp resets the global maintenance settings and points every folder at
 * the test's own temporary folder. SetUp and TearDown both reset the global hooks, so hooks set by
 * one test never reach the next. PriceListUpdateTest runs the base SetUp first. It then creates
 * the served folder, writes the key file, and installs hooks that read its in-memory config and
 * count close and end calls.
 */
#include "MaintenanceFixture.h"

#include "common/Dates.h"
#include "data/SQLiteDataSource.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <minizip/zip.h>

#include <fstream>
#include <random>
#include <stdexcept>

void MaintenanceTest::SetUp()
{
    MaintenanceSettings &settings = maintenanceSettings();
    // settings is a reference to the global settings, so it is reset to defaults first; otherwise
    // fields set by an earlier test, such as reportUrl, would carry over.
    settings = MaintenanceSettings();
    settings.programFolder = folder();
    settings.programFile = folder() + "/murvex";
    settings.tempFolder = folder();
    settings.logFolder = folder();
    settings.timeoutMs = 10000;
    maintenanceHooks() = MaintenanceHooks();
}

void MaintenanceTest::TearDown()
{
    // PriceListUpdateTest's hooks capture this, so clearing them here means no hook can call into
    // a fixture that has been destroyed.
    maintenanceHooks() = MaintenanceHooks();
}

void PriceListUpdateTest::SetUp()
{
    // The base runs first because it resets the hooks; hooks set before it would be wiped.
    MaintenanceTest::SetUp();
    served = file("served");
    QDir().mkpath(QString::fromStdString(served));
    writePriceListKey(folder());
    config.version = 12;
    config.lastLogin = today();
    // The code under test reads and writes the price-list version through this pointer to the
    // fixture's own config, which starts at 12.
    maintenanceHooks().config = [this] { return &config; };
    maintenanceHooks().closePriceList = [this] { ++closed; };
    maintenanceHooks().endApplication = [this] { ++ended; };
}

// The condition is checked before the clock, so a condition that is already true returns true even
// with msec 0; each failed pass processes events for up to 20 ms and then sleeps 2 ms.
bool waitUntil(const std::function<bool()> &condition, int msec)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > msec)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void writeZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries)
{
    // APPEND_STATUS_CREATE starts a new archive at path rather than adding to an existing one.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    for (const auto &[name, bytes] : entries) {
        zip_fileinfo info{};
        // The zip64 flag is set only for entries larger than 0xffffffff bytes.
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffu);
        zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

std::string noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = char(random() & 0xff);
    return bytes;
}

std::string readFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened reads as an empty string, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string priceListDatabase(size_t minimumSize, unsigned seed, const std::string &password)
{
    // The temporary folder and its database disappear when the function returns, after the bytes
    // have been read.
    TempDir dir;
    const std::string path = dir.file("Tarifas.db");
    {
        TSQLiteDataSource db(path, password);
        if (!db.Connect())
            throw std::runtime_error("cannot create " + path);
        db.Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT, PVP NUMERIC)");
        db.Execute("CREATE TABLE Version(Fecha DATE)");
        db.BeginTrans();
        // Descriptions of noise (as hexadecimal text) keep the file from staying small.
        const std::string filler = noise(96, seed);
        std::string description;
        for (unsigned char c : filler)
            description += "0123456789ABCDEF"[c >> 4];
        // This counts on roughly 100 bytes per row, plus 10 spare rows; for example, minimumSize
        // 60000 gives 610 articles.
        const int articles = int(minimumSize / 100) + 10;
        for (int i = 0; i < articles; ++i)
            db.Execute("INSERT INTO Articulos VALUES(?, ?, ?, ?)",
                       {"REF" + std::to_string(i), std::to_string(8410000000000 + i), description, 9.95 + i});
        db.CommitTrans();
        // The data source lives in the inner scope, so it is destroyed before readFile reads the
        // finished file.
        db.Disconnect();
    }
    return readFile(path);
}

void writePriceListKey(const std::string &folder)
{
    // Overwrites any existing key file with this single line.
    std::ofstream(folder + "/Murvex.key") << "PriceListPassword=" << testPriceListPassword << "\n";
}
