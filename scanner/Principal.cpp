/*
 * Builds and runs the scanner's main window. CreateForm lays out a top bar with the menu button
 * and a picture, and a ButtonStack of four document buttons that is re-laid on every resize. The
 * three new-document buttons pass a type code to newDocument, which calls the factory in
 * mainWindowForms() while ScanKeeper expects a target; the fourth calls openPending. Each menu tap
 * builds a fresh side menu whose entries lead to settings, Reconectar or ActualizarDatos. Any
 * close passes through WMClose to FormClose, which calls Cerrar on OEMPRESA behind a busy box.
 */
#include "scanner/Principal.h"

#include "kit/VirtualKeys.h"

#include "scanner/keys/ScanKeeper.h"

#include "common/ErrorObject.h"
#include "common/ProgramName.h"
#include "data/Empresas.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TextAlign.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/MurvexConnection.h"
#include "scanner/MenuBar.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ServerOutcome.h"
#include "scanner/WifiRenewal.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/Monitor.h"
#include "touch/TMenuLateral.h"

#include <QResizeEvent>

namespace {

const int windowPane = rgbColour(60, 99, 128);
const int topBarPane = rgbColour(117, 152, 166);
const int documentButton = rgbColour(28, 119, 168);
const int openButton = rgbColour(0, 132, 132);

// The transparent pane of the four document buttons: they share its height equally,
// with margins of 16 at the left, top and right and 8 below.
class ButtonStack : public TBevel
{
public:
    explicit ButtonStack(QWidget *parent) : TBevel(parent) { setTransparent(true); }

protected:
    // Only non-window children are stacked, in creation order, so a dialog parented here is left
    // alone. For example, a height of 286 with four buttons gives each a share of 286 / 4 = 71,
    // less the scaled top and bottom margins; the 2 pixels the integer division leaves stay unused
    // at the bottom.
    void resizeEvent(QResizeEvent *event) override
    {
        TBevel::resizeEvent(event);
        QList<QWidget *> buttons;
        for (QObject *child : children())
            if (auto *button = qobject_cast<QWidget *>(child); button && !button->isWindow())
                buttons.append(button);
        if (buttons.isEmpty())
            return;
        const int left = scaled(16), top = scaled(16), right = scaled(16), bottom = scaled(8);
        // The isEmpty return above keeps this divisor above zero.
        const int share = height() / int(buttons.size());
        int y = 0;
        for (QWidget *button : buttons) {
            button->setGeometry(left, y + top, width() - left - right, share - top - bottom);
            y += share;
        }
    }
};

TButtonEx *documentButtonIn(QWidget *parent, const char *caption, int colour)
{
    auto *button = new TButtonEx(parent, caption);
    // These bounds hold only until the first resize of the stack, which sets every button's
    // geometry.
    setBounds(button, 16, 16, 640, 48);
    button->setFont(makeFont("Arial", 20, 700));
    button->setPaneColour(colour);
    button->setTextColour(rgbColour(255, 255, 255));
    button->setStyle(2);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// A function-local static gives one shared instance. Other code fills its functions before the
// buttons are pressed; while a function is empty, its button only opens and closes the busy box.
MainWindowForms &mainWindowForms()
{
    static MainWindowForms forms;
    return forms;
}

TPrincipal::TPrincipal(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TPrincipal::CreateForm()
{
    cClassName = "TPrincipal";
    nClientWidth = 800;
    nClientHeight = 480;
    setCaption(SELFNAME());
    setFont(makeFont("Arial Narrow", 16));
    nClrPane = windowPane;
    Create();

    oBevel2 = new ButtonStack(client());
    setBounds(oBevel2, 64, 130, 672, 286);
    setAlign(oBevel2, alCLIENT, QMargins(64, 64, 64, 64));

    oBtnInventario = documentButtonIn(oBevel2, MainWindowWords::inventory, documentButton);
    oBtnInventario->OnClick = [this](TButtonEx *) { BtnInventarioClick(); };
    oBtnEntrada = documentButtonIn(oBevel2, MainWindowWords::entry, documentButton);
    oBtnEntrada->OnClick = [this](TButtonEx *) { BtnEntradaClick(); };
    oBtnLista = documentButtonIn(oBevel2, MainWindowWords::giftList, documentButton);
    oBtnLista->OnClick = [this](TButtonEx *) { BtnListaClick(); };
    oBtnAbrir = documentButtonIn(oBevel2, MainWindowWords::openPrevious, openButton);
    oBtnAbrir->OnClick = [this](TButtonEx *) { BtnAbrirClick(); };

    oBevel1 = createTopBar(client(), topBarPane);
    oBtnMenu = createMenuButton(oBevel1, topBarPane, [this] { BtnMenuClick(); });

    oImage1 = new TBevel(oBevel1);
    setBounds(oImage1, 528, 0, 272, 66);
    oImage1->setTransparent(true);
    oImage1->setBackgroundPicture("rotulo", 1);
    setAlign(oImage1, alRIGHT);

    OnInitialize = [this](TForm *) { FormInitialize(); };
    OnSize = [this](TForm *, int, int) { FormSize(); };
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers modifiers) { return FormKeyDown(key, modifiers); };
}

bool TPrincipal::Show(int mode)
{
    setGeometry(monitorRect(this));
    return TMetroForm::Show(mode);
}

// expectTarget comes before the factory call, so scans read while the form is being built are kept
// rather than refused. If the factory registers a form, setTarget clears the expectation and
// endExpecting does nothing. If no form registers, endExpecting finds no target and refuses the
// closed scans.
void TPrincipal::newDocument(const std::string &type)
{
    if (!mainWindowForms().newDocument) {
        // With no factory, the busy box is opened and closed at once, and the scan keeper is left
        // untouched.
        METROMSGBUSY();
        METROMSGBUSY(true);
        return;
    }
    // Scans made from the tap on are kept for the form on its way, whatever shows meanwhile.
    ScanKeeper::instance().expectTarget();
    METROMSGBUSY();
    mainWindowForms().newDocument(this, type);
    ScanKeeper::instance().endExpecting();
}

void TPrincipal::BtnInventarioClick()
{
    newDocument("IN");
}

void TPrincipal::BtnEntradaClick()
{
    newDocument("EN");
}

void TPrincipal::BtnListaClick()
{
    newDocument("LR");
}

void TPrincipal::BtnAbrirClick()
{
    // The busy box opens first in both cases and is closed here only when no dialog function is
    // set.
    METROMSGBUSY();
    if (mainWindowForms().openPending)
        mainWindowForms().openPending(this);
    else
        METROMSGBUSY(true);
}

bool TPrincipal::usesKey(int vk) const
{
    return vk == Vk::Escape;
}

bool TPrincipal::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    // Returning true marks Esc as handled. Every other key returns false and goes on as usual.
    if (key == 27) {
        BtnMenuClick();
        return true;
    }
    return false;
}

void TPrincipal::BtnMenuClick()
{
    // Each tap builds a new menu. oSideMenu is a QPointer, so it reads null once that menu is
    // destroyed, and ActualizarDatos checks it before closing.
    oSideMenu = new TMenuLateral(this);
    oSideMenu->AddButton(MainWindowWords::settingsButton, "Ajustes", MainWindowWords::settingsClass);
    TButtonEx *reconnect = oSideMenu->AddButton(MainWindowWords::reconnectButton, "Wifi", {}, 24);
    reconnect->OnClick = [this](TButtonEx *) { Reconectar(); };
    TButtonEx *update = oSideMenu->AddButton(MainWindowWords::updateButton, "Enviar", {}, 24);
    update->OnClick = [this](TButtonEx *) { ActualizarDatos(); };
    oSideMenu->Show();
}

void TPrincipal::ActualizarDatos()
{
    // Without ODB nothing is refreshed, but the menu is still closed. The callback looks up
    // OEMPRESA only when it runs, not now.
    if (ODB)
        refreshCatalogue(*ODB, [] {
            if (OEMPRESA)
                OEMPRESA->Refresh();
        }, true);
    if (oSideMenu)
        oSideMenu->Close();
}

void TPrincipal::Reconectar()
{
    QPointer<TMetroMsg> box = METROMSGNOWAIT(MainWindowWords::reconnecting);
    // The lambda reads the box's current state on every call. If the box is closed during the
    // release command, the renew command is skipped.
    const auto boxOpen = [&box] { return isBoxOpen(box); };
    const WifiCommands commands = wifiCommands();
    runCommandWhile(commands.release, boxOpen);
    if (boxOpen())
        runCommandWhile(commands.renew, boxOpen);
    // The QPointer is null if the box was already destroyed, so Close is called only on a live
    // box.
    if (box)
        box->Close(true);
}

bool TPrincipal::WMClose()
{
    // If the base class refuses the close, FormClose is not run.
    if (!TMetroForm::WMClose())
        return false;
    FormClose();
    return true;
}

bool TPrincipal::FormClose()
{
    // The database is closed between opening and closing the busy box, and the result is always
    // true.
    METROMSGBUSY();
    if (OEMPRESA)
        OEMPRESA->Cerrar();
    METROMSGBUSY(true);
    return true;
}
