/*
 * Builds the read-only detail form: a code box and a barcode box on top, the name box under them,
 * stock and price boxes at the bottom. When it initializes and on each resize it takes its client
 * size from the monitor and centres itself there; Escape closes it. Filling the boxes is left to
 * the caller.
 */
#include "scanner/Detalle.h"

#include "common/AnsiLiteral.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TBevel.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "kit/VirtualKeys.h"
#include "forms/TNoEdit.h"
#include "touch/Monitor.h"

#include <algorithm>

// For example, 1920 x 1080 gives 800 x 350 and 640 x 480 gives 640 x 350. An upright monitor
// always gets 350 x 800, however small it is.
QSize detalleClientSize(int monitorWidth, int monitorHeight)
{
    if (monitorWidth < monitorHeight)
        return {350, 800};
    return {std::min(monitorWidth, 800), std::min(monitorHeight, 350)};
}

TDetalle::TDetalle(QWidget *captureForm) : TMetroForm(captureForm)
{
    CreateForm();
}

void TDetalle::CreateForm()
{
    cClassName = "TDetalle";
    nBorderStyle = bsNONE;
    nClientWidth = 800;
    nClientHeight = 350;
    lCentered = true;
    setCaption("Detalle");
    setFont(makeFont("Arial Narrow", 16));
    setPaneColour(rgbColour(19, 72, 66));
    Create();

    oBevel1 = new TBevel(client());
    oBevel1->setTransparent(true);
    setAlign(oBevel1, alCLIENT, QMargins(8, 8, 8, 8));

    // Labels share one look and an 80 x 40 size; only their caption and place differ.
    auto label = [this](const char *caption, int left, int top) {
        auto *made = new TLabel(oBevel1, caption);
        made->setTextColour(rgbColour(216, 216, 216));
        made->setTransparent(true);
        made->setAlignment(taLEFT | taVCENTER);
        setBounds(made, left, top, 80, 40);
        return made;
    };
    auto box = [this](int left, int top, int width, int height, int anchors) {
        auto *made = new TNoEdit(oBevel1);
        made->setColours(rgbColour(22, 84, 78), rgbColour(255, 255, 255));
        made->setFont(makeFont("Arial Narrow", 16, QFont::Bold));
        setBounds(made, left, top, width, height);
        setAnchors(made, anchors);
        return made;
    };
    oLabel1 = label("Código"_ansi, 0, 8);
    oCodigo = box(80, 8, 314, 40, akLEFT | akTOP);
    oLabel2 = label("EAN", 404, 8);
    oCBarras = box(452, 8, 314, 40, akLEFT | akTOP | akRIGHT);
    // The only box anchored on all four sides, so the name takes whatever height the form gains or
    // loses, while the stock and price rows stay at the bottom.
    oNombre = box(0, 58, 766, 82, akLEFT | akTOP | akRIGHT | akBOTTOM);
    oNombre->setMultiLine(true);
    oLabel3 = label("Stock", 0, 236);
    setAnchors(oLabel3, akLEFT | akBOTTOM);
    oStock = box(80, 236, 200, 40, akLEFT | akBOTTOM);
    oStock->setAlignment(taRIGHT | taVCENTER);
    // The pictures give the stock and price boxes their number formats.
    oStock->SetPicture("=stock");
    oLabel4 = label("PVP", 404, 236);
    setAnchors(oLabel4, akRIGHT | akBOTTOM);
    oPrecio = box(566, 236, 200, 40, akRIGHT | akBOTTOM);
    oPrecio->setAlignment(taRIGHT | taVCENTER);
    oPrecio->SetPicture("=precio");

    // Sizes the form for its monitor before it is first shown.
    OnInitialize = [this](TForm *) { ReSize(width(), height()); };
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        if (key != Vk::Escape)
            return false;
        Close();
        return true;
    };
    // ReSize calls setClientSize, which raises OnSize again; m_resizing keeps that inner call from
    // resizing and moving the form a second time.
    OnSize = [this](TForm *, int width, int height) {
        if (width <= 0 || m_resizing)
            return;
        ReSize(width, height);
        const QRect monitor = monitorRect(this);
        // The new size moves the form's centre, so it is placed back in the middle of the monitor.
        move(monitor.center() - rect().center());
    };
}

// Both arguments are ignored: the size always comes from the monitor the form is on.
void TDetalle::ReSize(int, int)
{
    m_resizing = true;
    const QRect monitor = monitorRect(this);
    // The monitor's size is turned into design units first, because detalleClientSize compares it
    // with 800 and 350 in those units.
    const QSize size = detalleClientSize(descaled(monitor.width()), descaled(monitor.height()));
    setClientSize(size.width(), size.height());
    realign(client());
    m_resizing = false;
}
