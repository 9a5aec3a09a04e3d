#include "MaintenanceFixture.h"

#include "common/Dates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <minizip/zip.h>

#include <random>
#include <stdexcept>

void MaintenanceTest::SetUp()
{
    MaintenanceSettings &settings = maintenanceSettings();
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
    maintenanceHooks() = MaintenanceHooks();
}

void PriceListUpdateTest::SetUp()
{
    MaintenanceTest::SetUp();
    served = file("served");
    QDir().mkpath(QString::fromStdString(served));
    config.version = 12;
    config.lastLogin = today();
    maintenanceHooks().config = [this] { return &config; };
    maintenanceHooks().closePriceList = [this] { ++closed; };
    maintenanceHooks().endApplication = [this] { ++ended; };
}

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
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    for (const auto &[name, bytes] : entries) {
        zip_fileinfo info{};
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
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}
