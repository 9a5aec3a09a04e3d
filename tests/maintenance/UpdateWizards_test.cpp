/*
 * Drives the update dialogs TMurvexUpdate and TActualizarTarifas through their pages by clicking
 * their buttons, against files served by a TestServer. Pages are numbered from 1 by pageOf: 1 the
 * question, 2 downloading, 3 ready to install, 4 the error. watchClose hooks a dialog's OnClose so
 * the modal result it closes with lands in closedWith, where -1 means no close yet. Screenshots of
 * the first page are saved under TEST_BINARY_DIR.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "maintenance/PriceListInstaller.h"
#include "maintenance/TActualizarTarifas.h"
#include "maintenance/TMurvexUpdate.h"
#include "maintenance/UpdateFlow.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

class UpdateWizards : public PriceListUpdateTest
{
protected:
    // Replaces the dialog's OnClose with a handler that copies the form's nModalResult into
    // closedWith; the returned 0 is not used.
    template <class Wizard>
    int watchClose(Wizard *wizard)
    {
        wizard->OnClose = [this](TForm *form) {
            closedWith = form->nModalResult;
            return true;
        };
        return 0;
    }

    // currentIndex() counts from 0; adding 1 gives the page numbers the tests use.
    static int pageOf(TUpdateWizard *wizard) { return wizard->oPages1->currentIndex() + 1; }

    int closedWith = -1;
};

}  // namespace

TEST_F(UpdateWizards, SelfUpdateGoesFromTheQuestionToTheInstallAndRunsTheCommand)
{
    // The padding follows a newline, so sh reads it as a comment and the script still runs, while
    // the download gets some length.
    writeFile(served + "/MurvexInstalar.run", "#!/bin/sh\necho instalado > \"$1\"\n" + std::string(200000, '#'));
    publishChecksum(served + "/MurvexInstalar.run");
    TestServer server(served);
    maintenanceSettings().installerUrl = server.url("MurvexInstalar.run");
    maintenanceSettings().installCommand = "{instalador} " + file("ran.txt");

    // QPointer turns null if the dialog is destroyed during install, so the final Close runs only
    // while it still exists.
    QPointer<TMurvexUpdate> wizard = new TMurvexUpdate;
    wizard->Show();
    EXPECT_EQ(pageOf(wizard), 1);
    EXPECT_EQ(wizard->oBtnOk->cCaption(), "Actualizar");
    EXPECT_EQ(wizard->oBtnCancel->cCaption(), "Cancelar");
    EXPECT_EQ(wizard->oBtnOk->width(), wizard->oBtnCancel->width());
    wizard->grab().save(QString(TEST_BINARY_DIR "/TMurvexUpdate.png"));

    wizard->oBtnOk->click();
    EXPECT_EQ(pageOf(wizard), 2);
    EXPECT_FALSE(wizard->oBtnStop->isVisibleTo(wizard));
    ASSERT_TRUE(waitUntil([&] { return pageOf(wizard) != 2; }));
    ASSERT_EQ(pageOf(wizard), 3) << wizard->oError->cCaption();
    // The progress bar ends at 1000 once the whole file has arrived.
    EXPECT_EQ(wizard->oProgressBar1->value(), 1000);

    wizard->oBtnInstalar->click();
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(waitUntil([&] { return readFile(file("ran.txt")) == "instalado\n"; }));
    if (wizard)
        wizard->Close(true, false);
}

// A 404 and a refused connection each reach page 4 with their text; Salir closes with modal result
// 2 and nothing is run.
TEST_F(UpdateWizards, FailedDownloadShowsItsTextAndExitClosesWithTwo)
{
    TestServer server(served);
    const struct
    {
        std::string url;
        std::string words;
    } cases[] = {
        {server.url("MurvexInstalar.run"), "HTTP 404"},
        {TestServer::refusedUrl("MurvexInstalar.run"), "rechazado la conexión"_ansi},
    };
    for (const auto &c : cases) {
        maintenanceSettings().installerUrl = c.url;
        QPointer<TMurvexUpdate> wizard = new TMurvexUpdate;
        watchClose(wizard.data());
        wizard->Show();
        wizard->oBtnOk->click();
        ASSERT_TRUE(waitUntil([&] { return pageOf(wizard) == 4; })) << c.url;
        EXPECT_NE(wizard->oError->cCaption().find(c.words), std::string::npos) << wizard->oError->cCaption();
        EXPECT_EQ(wizard->oLabel5->cCaption(), "No se ha podido descargar:");
        wizard->oBtnSalir->click();
        EXPECT_EQ(closedWith, 2);
    }
    EXPECT_EQ(ended, 0);
}

// "Más tarde" closes with 2 and leaves version 12 recorded; a second dialog then installs a
// database of two chunks and three bytes, closes with 1 and records 13.
TEST_F(UpdateWizards, PriceListLaterRecordsNothingAndInstallReplacesTheDatabase)
{
    const std::string database = priceListDatabase(unpackChunkSize * 2 + 3, 3);
    writeZip(served + "/Tarifas.zip", {{"tarifas.db", database}});
    publishChecksum(served + "/Tarifas.zip");
    TestServer server(served);
    maintenanceSettings().priceListArchiveUrl = server.url("Tarifas.zip");
    writeFile(file("Tarifas.db"), "old database");

    QPointer<TActualizarTarifas> later = new TActualizarTarifas({13, today()});
    watchClose(later.data());
    later->Show();
    later->grab().save(QString(TEST_BINARY_DIR "/TActualizarTarifas.png"));
    EXPECT_EQ(later->oBtnDespues->cCaption(), "Más tarde"_ansi);
    later->oBtnDespues->click();
    EXPECT_EQ(closedWith, 2);
    EXPECT_EQ(config.version, 12);

    // Reset so that the close of the second dialog is seen on its own.
    closedWith = -1;
    QPointer<TActualizarTarifas> wizard = new TActualizarTarifas({13, today()});
    watchClose(wizard.data());
    wizard->Show();
    wizard->oBtnOk->click();
    ASSERT_TRUE(waitUntil([&] { return pageOf(wizard) != 2; }));
    ASSERT_EQ(pageOf(wizard), 3) << wizard->oError->cCaption();
    wizard->oBtnInstalar->click();
    EXPECT_EQ(closedWith, 1);
    EXPECT_EQ(readFile(file("Tarifas.db")), database);
    EXPECT_EQ(config.version, 13);
    EXPECT_EQ(closed, 1);
}

// The archive is not a zip but its checksum is right, so the download reaches page 3 and the
// failure only comes at install, leaving the database and version 12 as they were.
TEST_F(UpdateWizards, PriceListInstallFailureIsShownOnTheErrorPage)
{
    writeFile(served + "/Tarifas.zip", "no es un zip");
    publishChecksum(served + "/Tarifas.zip");
    TestServer server(served);
    maintenanceSettings().priceListArchiveUrl = server.url("Tarifas.zip");
    writeFile(file("Tarifas.db"), "old database");

    QPointer<TActualizarTarifas> wizard = new TActualizarTarifas({13, today()});
    wizard->Show();
    wizard->oBtnOk->click();
    ASSERT_TRUE(waitUntil([&] { return pageOf(wizard) == 3; }));
    wizard->oBtnInstalar->click();
    EXPECT_EQ(pageOf(wizard), 4);
    EXPECT_NE(wizard->oError->cCaption().find("No se ha podido abrir"), std::string::npos);
    EXPECT_EQ(readFile(file("Tarifas.db")), "old database");
    EXPECT_EQ(config.version, 12);
    wizard->Close(true, false);
}
