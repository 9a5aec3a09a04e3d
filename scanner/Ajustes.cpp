/*
 * Builds and runs the settings form. A General tab holds switches for the scanner preferences, and
 * a Servidor tab holds edits for the server connection stored in the company configuration record.
 * FormInitialize sizes the form to its monitor and loads both sources. OK saves the preferences,
 * writes the record with the password turned into a digest, closes the form and tests the
 * connection; Cancel and Esc close it without saving. Clicking an edit shows an on-screen keyboard
 * and squeezes the form above it, and leaving the edits closes the keyboard and restores the form,
 * after the mouse release when a button is held.
 */
#include "scanner/Ajustes.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "forms/TEdit.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TSwitch.h"
#include "kit/TTabsFolder.h"
#include "kit/TextAlign.h"
#include "scanner/NetworkWaitBox.h"
#include "scanner/Principal.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/ScannerParametros.h"
#include "serverlink/MurvexConnection.h"
#include "touch/AnimationFlags.h"
#include "touch/AnswerButton.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/Monitor.h"
#include "touch/TKB.h"
#include "touch/TouchButtonColours.h"
#include "touch/TouchFormRegistry.h"
#include "touch/TouchGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <string>

namespace {

const int formPane = rgbColour(60, 99, 128);
const int white = rgbColour(255, 255, 255);

std::string editText(const XEdit *edit)
{
    return edit->xValue().text();
}

// Runs then once every mouse button is up again, after the release has reached the control
// it was meant for.
class AfterRelease : public QObject
{
public:
    // The filter is installed on the application, so it sees releases aimed at any widget, not
    // just the owner.
    AfterRelease(QObject *owner, std::function<void()> then) : QObject(owner), m_then(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets every event, including the release, go on to its target. m_released
        // stops a second release that arrives before deleteLater runs from firing then again.
        if (event->type() == QEvent::MouseButtonRelease && QApplication::mouseButtons() == Qt::NoButton &&
            !m_released) {
            m_released = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The zero-delay timer runs then after the current release has been delivered, and not
            // at all if the owner has been destroyed by then.
            QTimer::singleShot(0, parent(), m_then);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_released = false;
};

}  // namespace

std::string settingsPasswordToStore(const std::string &edited, const std::string &stored,
                                    const std::function<std::string(const std::string &)> &digest)
{
    // An empty edit clears the stored password instead of storing a digest of nothing.
    if (edited.empty())
        return {};
    // Unchanged text is the stored digest itself, loaded into the edit by FormInitialize, so it is
    // kept as it is instead of being digested a second time.
    if (edited == stored)
        return stored;
    return digest(edited);
}

TAjustes::TAjustes(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
    // A code scanned into an edit would become the server's address, and its Enter would
    // accept it.
    ScanKeeper::refuseScansIn(this);
}

TBevel *TAjustes::addRow(TTabsFolderPage *page, int top, int height, int topMargin)
{
    auto *row = new TBevel(page);
    row->setTransparent(true);
    setBounds(row, 16, top, 700, height);
    setAlign(row, alTOP, QMargins(16, topMargin, 16, 16));
    return row;
}

TSwitch *TAjustes::addSwitchRow(TTabsFolderPage *page, TBevel *&row, TLabel *&label, const char *caption, int top,
                                int switchWidth, const char *onText, const char *offText)
{
    // Only the first row (top 20) gets a top margin; the rows below are stacked by alTOP
    // alignment.
    row = addRow(page, top, 48, top == 20 ? 20 : 0);
    label = new TLabel(row, caption);
    setBounds(label, 0, 0, 334, 48);
    label->setTextColour(white);
    label->setAlignment(taLEFT | taVCENTER);
    setAlign(label, alLEFT);
    auto *toggle = new TSwitch(row);
    setBounds(toggle, 340, 4, switchWidth, 40);
    toggle->setTexts(onText, offText);
    toggle->nClrText = white;
    toggle->nClrAccent = formPane;
    toggle->setFocusPolicy(Qt::NoFocus);
    return toggle;
}

TEdit *TAjustes::addEditRow(TTabsFolderPage *page, TBevel *&row, TLabel *&label, const char *caption, int top)
{
    // As with the switch rows, only the first edit row (top 16) gets a top margin.
    row = addRow(page, top, 52, top == 16 ? 16 : 0);
    label = new TLabel(row, caption);
    setBounds(label, 20, 0, 150, 52);
    label->setTextColour(white);
    label->setAlignment(taLEFT | taVCENTER);
    setAlign(label, alLEFT, QMargins(20, 0, 0, 0));
    auto *edit = new TEdit(row);
    setBounds(edit, 176, 4, 500, 44);
    setAlign(edit, alCLIENT, QMargins(6, 4, 0, 4));
    // All five edits share these handlers, which drive the on-screen keyboard.
    edit->OnEnter = [this](XEdit *e) { ServerEnter(e); };
    edit->OnExit = [this](XEdit *e, QWidget *next) { ServerExit(e, next); };
    edit->OnClick = [this](XEdit *e) { ServerClick(e); };
    return edit;
}

void TAjustes::CreateForm()
{
    cClassName = "TAjustes";
    nSlide = 15;
    nClientWidth = 800;
    nClientHeight = 480;
    setCaption("Ajustes");
    setFont(makeFont("Arial", 22));
    nClrPane = formPane;
    lCentered = true;
    Create();

    oBevel6 = new TBevel(client());
    oBevel6->setTransparent(true);
    setBounds(oBevel6, 0, 408, 800, 72);
    setAlign(oBevel6, alBOTTOM);

    oBtnOk = new TButtonEx(oBevel6, "Aceptar");
    setBounds(oBtnOk, 214, 11, 172, 50);
    oBtnOk->setFont(makeFont("Arial", 18));
    setAnswerButtonLook(oBtnOk, acceptButtonText, acceptButtonPane, "Intro");
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };

    oBtnCancel = new TButtonEx(oBevel6, "Cancelar");
    setBounds(oBtnCancel, 414, 11, 172, 50);
    oBtnCancel->setFont(makeFont("Arial", 18));
    setAnswerButtonLook(oBtnCancel, cancelButtonText, cancelButtonPane, "Esc");
    oBtnCancel->OnClick = [this](TButtonEx *) { BtnCancelClick(); };

    oTabsFolder1 = new TTabsFolder(client());
    setBounds(oTabsFolder1, 16, 16, 768, 392);
    setAlign(oTabsFolder1, alCLIENT, QMargins(16, 16, 16, 0));
    oTabsFolderPage1 = oTabsFolder1->AddPage("General");
    oTabsFolderPage2 = oTabsFolder1->AddPage("Servidor");

    oEfectos = addSwitchRow(oTabsFolderPage1, oBevel10, oLabel8, "Animaciones", 20, 186, "Sí"_ansi, "No");
    oScanner = addSwitchRow(oTabsFolderPage1, oBevel1, oLabel1, "Escáner en inglés"_ansi, 84, 218, "Inglés"_ansi,
                            "Español"_ansi);
    oTarifas = addSwitchRow(oTabsFolderPage1, oBevel11, oLabel9, "Tarifas en inventarios", 148, 218, "Usar",
                            "No usar");
    // Clicking a caption flips the switch beside it.
    oLabel8->OnClick = [this](TLabel *) { Label8Click(); };
    oLabel1->OnClick = [this](TLabel *) { Label1Click(); };
    oLabel9->OnClick = [this](TLabel *) { Label9Click(); };

    oServer = addEditRow(oTabsFolderPage2, oBevel3, oLabel2, "Servidor", 16);
    oUser = addEditRow(oTabsFolderPage2, oBevel4, oLabel3, "Usuario", 84);
    oPassword = addEditRow(oTabsFolderPage2, oBevel5, oLabel4, "Clave", 152);
    oPassword->setPassword(true);
    oIdScanner = addEditRow(oTabsFolderPage2, oBevel9, oLabel7, "Nº lector"_ansi, 220);
    oTienda = addEditRow(oTabsFolderPage2, oBevel12, oLabel10, "Tienda", 288);
    // These two edits are left-aligned at fixed widths instead of filling the row, accept digits
    // only and select their text on entry.
    for (TEdit *edit : {oIdScanner, oTienda}) {
        setAlign(edit, alLEFT, QMargins(6, 4, 0, 4));
        edit->setDigitsOnly(true);
        edit->setSelectOnEntry(true);
    }
    setBounds(oIdScanner, 176, 4, 122, 44);
    oIdScanner->setRightAligned(true);
    oIdScanner->setMaxLength(SettingsWords::scannerNumberDigits);
    oScannerNote = new TLabel(oBevel9, SettingsWords::scannerNumberNote);
    setBounds(oScannerNote, 310, 0, 400, 52);
    oScannerNote->setTextColour(white);
    oScannerNote->setAlignment(taLEFT | taVCENTER);
    setAlign(oScannerNote, alCLIENT, QMargins(16, 0, 8, 0));
    setBounds(oTienda, 176, 4, 58, 44);
    oTienda->setMaxLength(6);
    oTabsFolder1->setOption(1);

    OnInitialize = [this](TForm *) { FormInitialize(); };
    OnShow = [this](TForm *) { FormShow(); };
    // OK and Cancel stay centred in the bottom bar at any width.
    OnSize = [this](TForm *, int, int) {
        const int centre = width() / 2;
        // OK is 172 wide, so placed at centre − 186 it ends 14 left of the centre, and Cancel
        // starts 14 right of it.
        oBtnOk->move(centre - scaled(186), oBtnOk->y());
        oBtnCancel->move(centre + scaled(14), oBtnCancel->y());
    };
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers modifiers) { return FormKeyDown(key, modifiers); };
}

void TAjustes::FormInitialize()
{
    const QRect monitor = monitorRect(this);
    const bool portrait = monitor.height() > monitor.width();
    // A landscape monitor allows at most 1200 × 720 scaled units and a portrait one 720 × 1200,
    // and the form is never larger than the monitor.
    const int maxWidth = scaled(portrait ? 720 : 1200), maxHeight = scaled(portrait ? 1200 : 720);
    resize(std::min(monitor.width(), maxWidth), std::min(monitor.height(), maxHeight));
    move(centredIn(monitor, size()));

    if (const TParametros *prefs = scannerPreferences()) {
        oEfectos->setValue(prefs->Efectos);
        oScanner->setValue(prefs->ScannerIngles);
        oTarifas->setValue(prefs->TarifasInventarios);
    }
    if (auto config = companyConfig()) {
        oServer->SetValue(config->FieldGet("MurvexServer").text());
        oUser->SetValue(config->FieldGet("MurvexUsername").text());
        oPassword->SetValue(config->FieldGet("MurvexPassword").text());
        const double scanner = config->FieldGet("IdScanner").number();
        // A scanner number of 0 shows as an empty edit.
        oIdScanner->SetValue(scanner == 0 ? std::string() : numberToText(scanner));
        oTienda->SetValue(config->FieldGet("Tienda").text());
    }
}

void TAjustes::BtnOkClick()
{
    // The keyboard is closed first so the form has its full geometry back before it closes.
    closeKeyboard();
    if (TParametros *prefs = scannerPreferences()) {
        prefs->Efectos = oEfectos->lValue();
        prefs->ScannerIngles = oScanner->lValue();
        prefs->TarifasInventarios = oTarifas->lValue();
        // The preferences are saved before and apart from the configuration record, so they stay
        // saved even when the record cannot be written.
        prefs->Guardar();
    }
    bool configurationGap = false;
    protectedBlock([this, &configurationGap] {
        auto config = companyConfig();
        if (!config)
            return;
        // The digest comes first: when it cannot be made (no hash key installed) the record
        // stays as stored, and the form stays open with what was typed.
        const std::string stored = config->FieldGet("MurvexPassword").text();
        std::string password;
        try {
            password = settingsPasswordToStore(editText(oPassword), stored, [](const std::string &text) {
                return OEMPRESA->HashClave(text, Value(std::string(SettingsWords::passwordSalt)));
            });
        } catch (const ErrorObject &error) {
            // Only errors from the installation keys are handled here; any other error goes on to
            // the caller.
            if (error.subsystem != InstallationKeys::errorSubsystem)
                throw;
            configurationGap = true;
            METROMSGINFO(error.description);
            return;
        }
        // Digits only, at most four: "007" is the number 7.
        std::string digits = editText(oIdScanner);
        // For example, "12-345" becomes "12345" and is then cut to "1234".
        std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
        digits = digits.substr(0, SettingsWords::scannerNumberDigits);
        // If the record cannot be put into editing, nothing is written, and the form still closes
        // and runs the test below.
        if (!config->FastEdit())
            return;
        try {
            config->FieldPut("MurvexServer", serverHostName(editText(oServer)));
            config->FieldPut("MurvexUsername", editText(oUser));
            config->FieldPut("MurvexPassword", password);
            config->FieldPut("IdScanner", digits.empty() ? 0.0 : std::stod(digits));
            config->FieldPut("Tienda", editText(oTienda));
            if (config->FastUpdate())
                return;
        } catch (...) {
            // Any exception while writing cancels the edit before it propagates, so the edit is
            // not left open.
            config->FastCancel();
            throw;
        }
        // This is reached only when FastUpdate fails, and the edit is cancelled.
        config->FastCancel();
    });
    if (configurationGap)
        return;
    const std::string server = editText(oServer);
    const bool configured = !ALLTRIM(server).empty() && !ALLTRIM(editText(oUser)).empty();
    Close();
    // With a blank server or user, the test still runs, but with no wait box and no success
    // message.
    if (!configured) {
        TESTMURVEX(true, true);
        return;
    }
    bool works = false;
    {
        // The wait box lives only for the duration of the test, so it is gone before the success
        // message appears.
        const ConnectionTestBox testing(ALLTRIM(server));
        works = TESTMURVEX(true, true);
    }
    if (works)
        METROMSGINFO(SettingsWords::connectionWorks);
}

void TAjustes::BtnCancelClick()
{
    closeKeyboard();
    nModalResult = 2;
    Close();
}

bool TAjustes::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    // 27 is Esc and 13 is Enter; both are consumed, so they go no further.
    if (key == 27) {
        BtnCancelClick();
        return true;
    }
    if (key == 13) {
        BtnOkClick();
        return true;
    }
    return false;
}

void TAjustes::ServerEnter(XEdit *)
{
    // Marks that focus has just arrived, so the first click in the edit selects all of its text.
    lClick = true;
}

void TAjustes::ServerClick(XEdit *edit)
{
    if (lClick)
        edit->selectAll();
    if (!oKB) {
        oKB = new TKB(this);
        // The keyboard is made only once per opening, and the form is then squeezed above it.
        oKB->Show(showNoActivateBit);
        keepAboveKeyboard();
    }
    lClick = false;
}

void TAjustes::keepAboveKeyboard()
{
    if (!oKB)
        return;
    // The geometry without the keyboard is remembered only on the first call, so a later call does
    // not take the squeezed size as the original.
    if (m_placeWithoutKeyboard.isNull())
        m_placeWithoutKeyboard = geometry();
    const QRect monitor = monitorRect(this);
    // Room is the space from the monitor's top to the keyboard's top. With the monitor top at 0,
    // the keyboard top at 400 and a form 300 high, the form is placed at 50 and keeps its 300; a
    // form 600 high is cut to 400 and placed at 0.
    const int room = std::max(0, oKB->geometry().top() - monitor.top());
    const int height = std::min(m_placeWithoutKeyboard.height(), room);
    setGeometry(m_placeWithoutKeyboard.x(), monitor.top() + (room - height) / 2, m_placeWithoutKeyboard.width(),
                height);
}

void TAjustes::closeKeyboard()
{
    // Clearing the flag turns any pending after-release close into a no-op.
    m_keyboardCloseOwed = false;
    if (oKB)
        oKB->Close(true);
    oKB = nullptr;
    if (!m_placeWithoutKeyboard.isNull())
        setGeometry(m_placeWithoutKeyboard);
    m_placeWithoutKeyboard = QRect();
}

void TAjustes::ServerExit(XEdit *, QWidget *next)
{
    // Window systems that activate every window they show hand the activation to the
    // keyboard window for a moment: the focus has not gone to another control.
    if (!next && oKB && QApplication::activeWindow() == oKB.data())
        return;
    // When there is no keyboard, or focus is moving to another edit, the keyboard stays.
    if (!oKB || (next && dynamic_cast<XEdit *>(next)))
        return;
    // While a button is held, the close waits for the release, so the pressed control gets its
    // release before the form changes size.
    if (QApplication::mouseButtons() != Qt::NoButton)
        closeKeyboardAfterRelease();
    else
        closeKeyboard();
}

void TAjustes::closeKeyboardAfterRelease()
{
    // At most one deferred close is pending at a time.
    if (m_keyboardCloseOwed)
        return;
    m_keyboardCloseOwed = true;
    new AfterRelease(this, [this] {
        if (!m_keyboardCloseOwed)
            return;
        // Back in an edit by then: the keyboard stays.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() == this && dynamic_cast<XEdit *>(focus))
            m_keyboardCloseOwed = false;
        else
            closeKeyboard();
    });
}

void TAjustes::FormShow()
{
    oTabsFolder1->update();
}

void TAjustes::Label8Click()
{
    oEfectos->setValue(!oEfectos->lValue());
}

void TAjustes::Label1Click()
{
    oScanner->setValue(!oScanner->lValue());
}

void TAjustes::Label9Click()
{
    oTarifas->setValue(!oTarifas->lValue());
}

void registerSettingsForm()
{
    // The settings form is made on demand through the touch form registry, under the settings
    // class name.
    registerTouchForm(MainWindowWords::settingsClass, [](QWidget *parent) -> TMetroForm * { return new TAjustes(parent); });
}
