/*
 * Builds the side menu form: a banner, a title and a version label at the top, and the close
 * button at the bottom. AddButton stacks further buttons upward from the bottom. The menu
 * stretches to the monitor height when it initialises and again when the primary screen's geometry
 * changes. A button whose cargo names a touch form creates that form over the main form, keeps it
 * in oFormFocus and closes the menu without animation. WMClose then shows that form again. End or
 * the close button closes the menu and then its opener.
 */
#include "touch/TMenuLateral.h"

#include "common/AnsiLiteral.h"
#include "common/ApplicationInfo.h"
#include "common/ProgramName.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "touch/Monitor.h"
#include "touch/TouchFormRegistry.h"
#include "touch/TouchGeometry.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace {
const int menuPane = rgbColour(60, 99, 128);
const int menuText = rgbColour(192, 192, 192);
} // namespace

TMenuLateral::TMenuLateral(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TMenuLateral::CreateForm()
{
    cClassName = "TMenuLateral";
    nSlide = 1;
    nClientWidth = 390;
    nClientHeight = 528;
    setCaption(SELFNAME());
    setFont(makeFont("Arial", 26, 700));
    nClrPane = menuPane;
    Create();

    oBevel1 = new TBevel(client());
    setBounds(oBevel1, 0, 0, 390, 94);
    oBevel1->setPaneColour(menuPane);
    oBevel1->setBorderStyle(TBevel::bvNONE);
    oBevel1->setBackgroundPicture("rotulo", 2);
    setAlign(oBevel1, alTOP);

    oLabel1 = new TLabel(client(), "Recolector de datos");
    setBounds(oLabel1, 0, 94, 390, 42);
    oLabel1->setTextColour(menuText);
    oLabel1->setAlignment(taCENTER | taVCENTER);
    setAlign(oLabel1, alTOP);

    oLabel2 = new TLabel(client(), "Versión"_ansi);
    setBounds(oLabel2, 0, 136, 390, 25);
    oLabel2->setFont(makeFont("Arial", 16, 700));
    oLabel2->setTextColour(menuText);
    oLabel2->setAlignment(taCENTER | taVCENTER);
    setAlign(oLabel2, alTOP);

    oBtnSalir = new TButtonEx(client(), "   Cerrar");
    setBounds(oBtnSalir, 8, 440, 374, 80);
    oBtnSalir->setShortcut("Fin");
    oBtnSalir->setShortcutFont(shortcutFont());
    oBtnSalir->setStyle(2);
    oBtnSalir->setBitmap("Exit", 48, 48);
    oBtnSalir->setMargin(24);
    oBtnSalir->setAlignment(taLEFT);
    oBtnSalir->setFocusPolicy(Qt::NoFocus);
    oBtnSalir->OnClick = [this](TButtonEx *) { BtnSalirClick(); };
    setAlign(oBtnSalir, alBOTTOM, QMargins(8, 0, 8, 8));

    OnInitialize = [this](TForm *) { FormInitialize(); };
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers modifiers) { return FormKeyDown(key, modifiers); };
    // Only the primary screen is followed; its new height reaches the menu through
    // WMDisplayChange.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QObject::connect(screen, &QScreen::geometryChanged, this,
                         [this](const QRect &rect) { WMDisplayChange(rect.width(), rect.height()); });
}

void TMenuLateral::FormInitialize()
{
    oLabel2->setCaption("Versión "_ansi + applicationVersion());
    const QRect monitor = monitorRect(this);
    // The menu keeps its designed width and takes the monitor's full height at the monitor's left
    // edge.
    setGeometry(monitor.left(), monitor.top(), width(), monitor.height());
    // Opened from the main form, the close button also closes the main form, so its caption reads
    // "Salir" instead of "Cerrar".
    if (oParentForm && oParentForm == Application().mainForm())
        oBtnSalir->setCaption("   Salir");
}

void TMenuLateral::WMDisplayChange(int, int height)
{
    // A height of 0 is ignored, so the menu never collapses; left and top still come from
    // monitorRect, not from the reported screen.
    if (height != 0)
        setGeometry(monitorRect(this).left(), monitorRect(this).top(), width(), height);
}

bool TMenuLateral::WMClose()
{
    if (!TMetroForm::WMClose())
        return false;
    // The form opened from a button, if it still exists, is shown again as the menu goes.
    if (oFormFocus)
        oFormFocus->show();
    return true;
}

void TMenuLateral::BtnSalirClick()
{
    // The opener is copied to a local QPointer first, so it is reached through a pointer that
    // turns null if the opener has been deleted by the time Close returns.
    QPointer<QWidget> parentForm = oParentForm;
    Close();
    // A TForm closes through its own Close; any other widget gets QWidget::close.
    if (auto *form = dynamic_cast<TForm *>(parentForm.data()))
        form->Close();
    else if (parentForm)
        parentForm->close();
}

bool TMenuLateral::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // With Shift or Control held no key is handled here; Alt alone does not block.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (key == 27) {
        Close();
        return true;
    }
    // 35 is End, the key named on the close button.
    if (key == 35) {
        BtnSalirClick();
        return true;
    }
    return false;
}

bool TMenuLateral::usesKey(int vk) const
{
    // Must match the keys FormKeyDown handles: Esc (27) and End (35).
    return vk == 27 || vk == 35;
}

TButtonEx *TMenuLateral::AddButton(const std::string &text, const std::string &picture, const std::string &className,
                                   int extraBottomMargin)
{
    auto *button = new TButtonEx(client(), sideMenuCaption(text));
    // The y of 0 does not last: bottom alignment puts each new button above the ones added before.
    setBounds(button, 8, 0, 374, 90);
    button->setBitmap(picture, 48, 48);
    button->setStyle(2);
    button->setShortcutFont(shortcutFont());
    button->setMargin(24);
    button->setAlignment(taLEFT);
    button->setFocusPolicy(Qt::NoFocus);
    button->Cargo = className;
    button->OnClick = [this](TButtonEx *clicked) { ButtonClick(clicked); };
    // extraBottomMargin widens the gap below this button only.
    setAlign(button, alBOTTOM, QMargins(8, 0, 8, 8 + extraBottomMargin));
    button->show();
    return button;
}

void TMenuLateral::ButtonClick(TButtonEx *button)
{
    // Cargo that is not text counts as no class name, and then the click does nothing.
    const std::string className = button->Cargo.isText() ? button->Cargo.text() : std::string();
    if (className.empty())
        return;
    // The new form gets the main form, not the menu, as its opener.
    TMetroForm *form = createTouchForm(className, Application().mainForm());
    if (!form) {
        // An unknown class name is only logged, and the menu stays open.
        qDebug().noquote() << "No existe el formulario:" << QString::fromStdString(className);
        return;
    }
    oFormFocus = form;
    form->Show();
    // The menu closes after the form is shown, without animation and without forcing; its WMClose
    // then shows oFormFocus again.
    Close(false, false);
}
