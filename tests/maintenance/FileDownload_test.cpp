/*
 * Tests FileDownload against a local test server. A checked download must replace an existing
 * target. A set of failures must each keep the old target and name their cause, and a cancel
 * during progress must leave no file at all. The fixture's run() connects counters to the length,
 * progress and finished signals, starts the download, waits on the event loop until finished
 * arrives, and then confirms it arrived exactly once.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "maintenance/FileDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

class Download : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        served.emplace(file("served"));
        QDir().mkpath(QString::fromStdString(file("served")));
    }

    // Runs the download to its end; the signals are counted.
    void run(FileDownload &download)
    {
        QObject::connect(&download, &FileDownload::totalLength, [this](qint64 bytes) { announced = bytes; });
        QObject::connect(&download, &FileDownload::progress, [this](qint64 bytes) { received = bytes; });
        QObject::connect(&download, &FileDownload::finished, [this] { ++finishedCount; });
        download.start();
        // finished must be delivered later through the event loop, never from inside start().
        EXPECT_EQ(finishedCount, 0) << "finished() comes after start() has returned";
        ASSERT_TRUE(waitUntil([&] { return finishedCount > 0; }));
        // One more pass of the event loop gives any second finished signal the chance to arrive
        // before the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(finishedCount, 1);
        EXPECT_FALSE(download.isRunning());
    }

    std::optional<std::string> served;
    qint64 announced = -1;
    qint64 received = -1;
    int finishedCount = 0;
};

}  // namespace


TEST_F(Download, CheckedFileArrivesWithProgressAndReplacesTheTarget)
{
    const std::string bytes = noise(700000);
    writeFile(*served + "/setup.run", bytes);
    // Writes the .sha256 file next to the served file; with setChecked(true) the download fetches
    // it and must match it.
    publishChecksum(*served + "/setup.run");
    writeFile(file("setup.run"), "old");
    TestServer server(*served);

    FileDownload download(server.url("setup.run"), file("setup.run"));
    download.setChecked(true);
    run(download);

    EXPECT_TRUE(download.succeeded()) << download.errorText();
    EXPECT_EQ(download.errorText(), "");
    EXPECT_EQ(download.httpStatus(), 200);
    // The announced length and the last progress value must both equal the 700000 bytes served.
    EXPECT_EQ(announced, qint64(bytes.size()));
    EXPECT_EQ(received, qint64(bytes.size()));
    EXPECT_EQ(readFile(file("setup.run")), bytes);
    EXPECT_EQ(download.verifiedDigest().toStdString(), sha256Hex(bytes));
    // The download is written to a .part file first, and that file must be gone once the target
    // has been replaced.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("setup.run.part"))));
}

TEST_F(Download, FailuresLeaveTheTargetAloneAndSayWhy)
{
    writeFile(*served + "/setup.run", "new installer");
    // The published checksum is of other content, so the checked download of setup.run fails on
    // the checksum even though the status is 200.
    writeFile(*served + "/setup.run.sha256", sha256Hex("something else") + "  setup.run\n");
    writeFile(*served + "/unchecked.run", "no checksum published");
    TestServer server(*served);
    TestServer untrusted(*served, false);

    // Each case holds the address, whether it is checked, the expected HTTP status (0 when no
    // response arrived) and words the error text must contain. unchecked.run fails on its missing
    // .sha256 with a 404, and plain http fails with status 0.
    const struct
    {
        std::string url;
        bool checked;
        int status;
        std::string words;
    } cases[] = {
        {server.url("missing.run"), false, 404, "HTTP 404"},
        {TestServer::refusedUrl("setup.run"), false, 0, "rechazado la conexión"_ansi},
        {untrusted.url("setup.run"), false, 0, "conexión segura"_ansi},
        {server.url("setup.run"), true, 200, "suma de comprobación"_ansi},
        {server.url("unchecked.run"), true, 404, "HTTP 404"},
        {"http://127.0.0.1:" + std::to_string(server.port()) + "/setup.run", true, 0, "HTTPS"},
    };
    for (const auto &c : cases) {
        // The counter and the old target are reset because all cases share one fixture.
        finishedCount = 0;
        writeFile(file("setup.run"), "old");
        FileDownload download(c.url, file("setup.run"));
        download.setChecked(c.checked);
        run(download);
        EXPECT_FALSE(download.succeeded()) << c.url;
        EXPECT_NE(download.errorText().find(c.words), std::string::npos) << c.url << ": " << download.errorText();
        EXPECT_EQ(download.httpStatus(), c.status) << c.url;
        EXPECT_EQ(readFile(file("setup.run")), "old") << c.url;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file("setup.run.part")))) << c.url;
    }
}

TEST_F(Download, CancelEndsWithoutAFile)
{
    // 30 MiB, so the transfer is still running when the first non-zero progress signal cancels it.
    writeFile(*served + "/big.bin", noise(30 * 1024 * 1024));
    TestServer server(*served);
    FileDownload download(server.url("big.bin"), file("big.bin"));
    QObject::connect(&download, &FileDownload::progress, &download, [&](qint64 bytes) {
        if (bytes > 0)
            download.cancel();
    });
    run(download);
    EXPECT_FALSE(download.succeeded());
    EXPECT_EQ(download.errorText(), "Descarga cancelada.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("big.bin"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("big.bin.part"))));
}
