/*
 * The desktop consent dialog for error reports, and the hooks that connect the error handler to
 * windows. installMailErrorWindows sets askToSend to open TMailError modally over the main form.
 * It sets showError to log the redacted user error text and show it in a critical box, and it
 * installs a busy hook that sets and restores a wait cursor. In the dialog, Send disables itself,
 * calls QZSENDERROR and closes with 1. No send, or Escape, closes with 2, and the link opens a
 * read-only viewer of the redacted error log.
 */
#include "maintenance/TMailError.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/UserErrorText.h"
#include "forms/DialogFrame.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "maintenance/ErrorReport.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MailError.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/Redaction.h"

#include <QApplication>

#include <algorithm>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

std::string mailErrorExplanation()
{
    // Each paragraph begins with six spaces, which gives the plain label a first-line indent.
    const std::string indent(6, ' ');
    return indent +
           "Se ha producido un error en el programa. Si lo desea, puede enviar la información de este "
                      "error al Servicio Técnico, para que lo analice y pueda corregir este problema en el caso de "
                      "que se trate de un error en el código del programa."_ansi +
           "\n\n" + indent +
           "Si no desea enviar nunca informes de errores, puede anular esta función desde la "
                      "configuración principal del programa."_ansi +
           "\n\n" + indent +
           "NOTA: El Servicio Técnico no recopila ningún tipo de información sensible referida a este "
                      "error. Sólo se envía la información mínima necesaria para identificar y aislar el problema. "
                      "Puede ver esta información aquí:"_ansi;
}

TMailError::TMailError(QWidget *parentForm) : TForm(parentForm)
{
    CreateForm();
}

void TMailError::CreateForm()
{
    cClassName = "TMailError";
    setDialogFrame(*this, 385, 300, "Error");
    setFont(makeFont("Segoe UI", 9));

    oLabel1 = new TLabel(client(), "¡ ATENCIÓN !"_ansi);
    oLabel1->setFont(makeFont("Segoe UI", 9, 700));
    oLabel1->setAlignment(taCENTER);
    setBounds(oLabel1, 10, 12, 365, 18);

    oLabel2 = new TLabel(client(), mailErrorExplanation());
    oLabel2->setMultiLine(true);
    setBounds(oLabel2, 10, 38, 365, 180);

    oHyperLink1 = new TLabel(client(), "Información del error"_ansi);
    oHyperLink1->setTextColour(rgbColour(0, 0, 255));
    QFont linkFont = makeFont("Segoe UI", 9);
    linkFont.setUnderline(true);
    oHyperLink1->setFont(linkFont);
    oHyperLink1->setCursor(Qt::PointingHandCursor);
    setBounds(oHyperLink1, 10, 222, 200, 18);
    oHyperLink1->OnClick = [this](TLabel *) { HyperLink1Click(); };

    oSend = new QPushButton(toQt("Enviar"), client());
    oSend->setDefault(true);
    setBounds(oSend, 107, 265, 80, 25);
    // Send passes its own button so SendClick can disable it before the report goes out, and a
    // second click then finds it disabled.
    QObject::connect(oSend, &QPushButton::clicked, this, [this] { SendClick(oSend); });

    oButton2 = new QPushButton(toQt("No enviar"), client());
    setBounds(oButton2, 197, 265, 80, 25);
    QObject::connect(oButton2, &QPushButton::clicked, this, [this] {
        nModalResult = 2;
        Close();
    });

    OnShow = [this](TForm *) { FormShow(); };
    // Escape and Enter call the buttons' click, so the keyboard takes the same path as the mouse;
    // returning false leaves other keys to default handling.
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            oButton2->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            oSend->click();
            return true;
        }
        return false;
    };
    Create();
}

void TMailError::FormShow()
{
    // The explanation takes the height its text needs in the font at hand; the link goes
    // 4 units below it, and the buttons move down (the form grows) when they would cover it.
    const int textHeight = oLabel2->heightForWidth(oLabel2->width());
    // heightForWidth works in on-screen pixels and is descaled back to layout units; when it
    // reports no height, the label's current height is kept. Example: top 38 and height 180 put
    // the link at 222, and the buttons stay at 265.
    const int labelHeight = descaled(textHeight > 0 ? textHeight : oLabel2->height());
    const int labelTop = descaled(oLabel2->y());
    setBounds(oLabel2, 10, labelTop, 365, labelHeight);
    const int linkTop = labelTop + labelHeight + 4;
    setBounds(oHyperLink1, 10, linkTop, 200, 18);
    // Link height 18 plus a 12-unit gap, but never above 265. Example: label height 220 gives link
    // 262, buttons 292, and the client grows to 292 + 35 = 327.
    const int buttonTop = std::max(265, linkTop + 18 + 12);
    setBounds(oSend, 107, buttonTop, 80, 25);
    setBounds(oButton2, 197, buttonTop, 80, 25);
    if (buttonTop + 35 > descaled(client()->height()))
        setClientSize(385, buttonTop + 35);
}

void TMailError::HyperLink1Click()
{
    auto *viewer = new TForm(this);
    viewer->cClassName = "TForm";
    setDialogFrame(*viewer, 608, 508, "Información del error"_ansi);
    auto *memo = new QPlainTextEdit(viewer->client());
    memo->setReadOnly(true);
    // The log at the path from the maintenance settings is redacted before it is displayed.
    memo->setPlainText(toQt(redactSecrets(readWholeFile(maintenanceSettings().errorLogPath()))));
    setBounds(memo, 4, 4, 600, 500);
    viewer->Create();
    viewer->ShowModal();
}

void TMailError::SendClick(QPushButton *button)
{
    button->setEnabled(false);
    // No result of the send is checked here; the dialog closes with 1 once the call returns.
    QZSENDERROR();
    nModalResult = 1;
    Close();
}

void installMailErrorWindows()
{
    // Each request opens a new modal dialog over the main form, and its result is not read.
    mailErrorHooks().askToSend = [] {
        auto *dialog = new TMailError(Application().mainForm());
        dialog->ShowModal();
    };
    mailErrorHooks().showError = [](const ErrorObject &error) {
        // The text is redacted once, before it goes to both the debug log and the box.
        const std::string text = redactSecrets(userErrorText(error));
        // Its words in the debug output too, as every box's (MetroMsgProcedures.h).
        debugLog("QMessageBox: " + text);
        QMessageBox::critical(Application().activeForm(), toQt("Error"), toQt(text));
    };
    // Calls must come in true/false pairs, because every override pushes a cursor onto Qt's
    // override stack and every restore pops one.
    setReportBusyHook([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}
