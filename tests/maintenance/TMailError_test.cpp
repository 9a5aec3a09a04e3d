/*
 * Tests the error-report dialog: its texts and the layout of its label, link and buttons, then its
 * two buttons against a local HTTPS test server. Declining must post nothing. Sending must post
 * the contents of the error log and close the dialog.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "kit/TLabel.h"
#include "maintenance/TMailError.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

class MailErrorDialog : public MaintenanceTest
{
};

TEST_F(MailErrorDialog, ShowsTheTextsAndTheLinkBelowTheExplanation)
{
    QPointer<TMailError> dialog = new TMailError;
    dialog->Show();
    EXPECT_EQ(dialog->cText(), "Error");
    EXPECT_EQ(dialog->oLabel1->cCaption(), "¡ ATENCIÓN !"_ansi);
    EXPECT_TRUE(dialog->oLabel1->font().bold());
    const std::string explanation = dialog->oLabel2->cCaption();
    EXPECT_EQ(explanation.rfind("      Se ha producido un error en el programa.", 0), 0u);
    EXPECT_NE(explanation.find("programa.\n\n      Si no desea"), std::string::npos);
    EXPECT_NE(explanation.find("\n\n      NOTA: El Servicio Técnico"_ansi), std::string::npos);
    EXPECT_EQ(dialog->oHyperLink1->cCaption(), "Información del error"_ansi);
    EXPECT_EQ(dialog->oSend->text(), "Enviar");
    EXPECT_EQ(dialog->oButton2->text(), "No enviar");
    // bottom() is the last row inside the label, so +1 is the first row below it and +4 is the gap
    // before the link.
    EXPECT_EQ(dialog->oHyperLink1->y(), dialog->oLabel2->geometry().bottom() + 1 + 4);
    // The label must be tall enough for its wrapped text at its current width.
    EXPECT_GE(dialog->oLabel2->height(), dialog->oLabel2->heightForWidth(dialog->oLabel2->width()));
    EXPECT_GT(dialog->oSend->y(), dialog->oHyperLink1->geometry().bottom());
    // The screenshot goes to the build folder for a visual check.
    dialog->grab().save(QString(TEST_BINARY_DIR "/TMailError.png"));
    dialog->Close(true);
}

TEST_F(MailErrorDialog, DeclineSendsNothingAndSendPostsTheLog)
{
    TestServer server(folder());
    // Reports go to the test server, which stores each post it receives in a file.
    maintenanceSettings().reportUrl = server.url("senderror.php");
    writeFile(maintenanceSettings().errorLogPath(), "fallo de prueba");

    QPointer<TMailError> declined = new TMailError;
    declined->Show();
    int result = 0;
    // Returning true lets the form close; the handler only records the modal result, which is 2
    // for "No enviar".
    declined->OnClose = [&](TForm *form) {
        result = form->nModalResult;
        return true;
    };
    declined->oButton2->click();
    EXPECT_EQ(result, 2);
    // An empty first post shows that declining sent nothing.
    EXPECT_EQ(server.postBody(1), "");

    QPointer<TMailError> sent = new TMailError;
    sent->Show();
    sent->oSend->click();
    EXPECT_NE(server.postBody(1).find("fallo de prueba"), std::string::npos);
    // After sending, the dialog must close; it may also be deleted, which the QPointer shows as
    // null.
    EXPECT_TRUE(waitUntil([&] { return sent.isNull() || !sent->isVisible(); }));
}
