/*
 * Builds the help form from an HTML page in the program's resources, and installs it as the opener
 * every form calls for help. The form closes on Esc through OnKeyDown, or through the "Cerrar"
 * button. The opener shows at most one visible page at a time.
 */
#include "scanner/Ayuda.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/VirtualKeys.h"
#include "scanner/Entrada.h"
#include "touch/Monitor.h"
#include "touch/TouchStack.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>

namespace {

QString helpPage()
{
    QFile page(":/help/ayuda.html");
    // If the resource cannot be read, a short notice is shown instead of an empty browser.
    if (!page.open(QIODevice::ReadOnly))
        return QStringLiteral("<p>No se encuentra la página de ayuda.</p>");
    return QString::fromUtf8(page.readAll());
}

} // namespace

TAyuda::TAyuda(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TAyuda::CreateForm()
{
    cClassName = "TAyuda";
    nSlide = 8;
    nBorderStyle = bsNONE;
    nClientWidth = 800;
    nClientHeight = 480;
    setCaption("Ayuda");
    setFont(makeFont("Arial", 14));
    setPaneColour(rgbColour(60, 99, 128));
    Create();

    auto *bar = new TBevel(client());
    setBounds(bar, 0, 396, 800, 84);
    bar->setPaneColour(rgbColour(117, 152, 166));
    setAlign(bar, alBOTTOM);
    oBtnCerrar = new TButtonEx(bar, "Cerrar");
    oBtnCerrar->setPaneColour(rgbColour(143, 74, 67));
    oBtnCerrar->setTextColour(rgbColour(255, 255, 255));
    oBtnCerrar->setFont(makeFont("Arial", 16, QFont::Bold));
    oBtnCerrar->setShortcut("Esc");
    // Neither the button nor the browser takes focus, so key presses reach the form's OnKeyDown
    // handler.
    oBtnCerrar->setFocusPolicy(Qt::NoFocus);
    oBtnCerrar->OnClick = [this](TButtonEx *) { Close(true); };
    setAlign(oBtnCerrar, alCLIENT, QMargins(8, 4, 8, 8));

    oTexto = new QTextBrowser(client());
    // Clicking a link does not navigate the browser away from the page.
    oTexto->setOpenLinks(false);
    oTexto->setHtml(helpPage());
    oTexto->setFocusPolicy(Qt::NoFocus);
    setAlign(oTexto, alCLIENT, QMargins(8, 8, 8, 0));

    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        // Returning false passes every key other than Esc on to normal handling.
        if (key != Vk::Escape)
            return false;
        Close(true);
        return true;
    };
    // Placed as the capture form: centred on the monitor, at most 1280 x 800.
    OnInitialize = [this](TForm *) {
        setGeometry(captureFormGeometry(monitorRect(this)));
        realign(client());
    };
}

void installHelpPage()
{
    // Both arguments are ignored, so every help request shows the same page.
    TForm::helpOpener = [](const QString &, const QString &) {
        // One page at a time, over whatever asked for it.
        static QPointer<TAyuda> open;
        // The QPointer empties itself when the form is deleted. The visibility check also covers a
        // form that still exists but is hidden.
        if (open && open->isVisible())
            return;
        // The page opens over the top touch form, or over the main form when the stack is empty.
        open = new TAyuda(TouchStack::top() ? TouchStack::top() : Application().mainForm());
        open->Show();
    };
}
