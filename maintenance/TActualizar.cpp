/*
 * Builds the desktop install dialog and records the user's choice. showInstallDialog opens it over
 * the main form, fills the read-only notes box and returns the modal result: 1 for install now, 4
 * for later, 2 for do not install. Later and do-not-install write the offered version's state
 * entry through the DesktopUpdate singleton. Do-not-install first asks for confirmation through
 * the replaceable ask function, and it also removes the status bar notice.
 */
#include "maintenance/TActualizar.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "forms/DialogFrame.h"
#include "forms/TBtnBmp.h"
#include "kit/Application.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TLabel.h"
#include "maintenance/DesktopUpdate.h"

#include <QMessageBox>
#include <QPlainTextEdit>

namespace {
constexpr const char *cancelQuestion =
    "Si no instala esta versión, el programa no volverá a avisarle de ella automáticamente y seguirá "
    "funcionando con la versión actual. Podrá instalarla más adelante buscando actualizaciones desde el menú "
    "de ayuda.\r\n\r\n¿Está seguro de que no desea instalar la nueva versión del programa?"_ansi;
}

TActualizar::TActualizar(QWidget *parentForm) : TForm(parentForm)
{
    CreateForm();
}

void TActualizar::CreateForm()
{
    cClassName = "TActualizar";
    setDialogFrame(*this, 486, 293, "Actualizar el programa");
    setFont(makeFont("MS Sans Serif", 8));
    // The default ask is a Yes/No box whose default button is No, so only an explicit Yes counts
    // as confirmation.
    ask = [this](const std::string &question) {
        return QMessageBox::question(this, windowTitle(), toQt(question), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };

    oLabel1 = new TLabel(client(), "Hay una nueva versión del programa. Estas son sus mejoras; puede instalarla "
                                   "ahora, dejarla para más tarde o no instalarla."_ansi);
    oLabel1->setMultiLine(true);
    setBounds(oLabel1, 20, 12, 406, 27);
    oMejoras = new QPlainTextEdit(client());
    oMejoras->setReadOnly(true);
    oMejoras->setTabChangesFocus(true);
    setBounds(oMejoras, 20, 48, 446, 178);

    oBtnInstall = new TBtnBmp(client(), "Instalar ahora");
    oBtnInstall->setDefault(true);
    setBounds(oBtnInstall, 57, 246, 116, 25);
    // Install now only sets result 1 and closes; the install itself is left to whoever reads that
    // result.
    oBtnInstall->OnClick = [this](XBtnBmp *) {
        nModalResult = 1;
        Close();
    };
    oBtnLater = new TBtnBmp(client(), "Instalar más tarde"_ansi);
    setBounds(oBtnLater, 185, 246, 116, 25);
    oBtnLater->OnClick = [this](XBtnBmp *) { BtnLaterClick(); };
    oBtnCancel = new TBtnBmp(client(), "No instalar");
    setBounds(oBtnCancel, 313, 246, 116, 25);
    oBtnCancel->OnClick = [this](XBtnBmp *) { BtnCancelClick(); };
    OnInitialize = [this](TForm *) { FormInitialize(); };
    Create();
}

void TActualizar::BtnCancelClick()
{
    // With no ask function, or an answer of No, the dialog stays open and nothing is recorded.
    if (!ask || !ask(cancelQuestion))
        return;
    DesktopUpdate &update = DesktopUpdate::instance();
    // The offered version gets the cancelled value, and the notice goes too, so the status bar no
    // longer shows it.
    update.setStateEntry(update.offered(), DesktopUpdateWords::cancelledValue);
    if (update.notices)
        update.notices->remove();
    nModalResult = 2;
    Close();
}

void TActualizar::BtnLaterClick()
{
    DesktopUpdate &update = DesktopUpdate::instance();
    // Later records the ready value and leaves the status bar notice in place.
    update.setStateEntry(update.offered(), DesktopUpdateWords::readyValue);
    nModalResult = 4;
    Close();
}

int showInstallDialog(const std::string &notes)
{
    auto *dialog = new TActualizar(Application().mainForm());
    dialog->oMejoras->setPlainText(toQt(notes));
    // Returns the nModalResult that the button handlers set before they close.
    return dialog->ShowModal();
}
