/*
 * Builds a message box at a fixed design size of 720 by 188, with its text above the OK and cancel
 * buttons. Show narrows the box to its monitor's work area, then grows it until the wrapped text
 * fits, and only then lets the base form show it. Keys reach FormKeyDown through OnKeyDown and
 * become button clicks; each click stores the modal result, tells OnAnswer and closes the box.
 */
#include "touch/TMetroMsg.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/Pane.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "touch/AnswerButton.h"
#include "touch/Monitor.h"
#include "touch/TouchButtonColours.h"
#include "touch/TouchGeometry.h"

#include <algorithm>

namespace {
// The box as designed: its text above a row of buttons.
constexpr int designWidth = 720, designHeight = 188;
constexpr int designTextLeft = 24, designTextTop = 4, designTextWidth = 670, designTextHeight = 106;
constexpr int designButtonTop = 116;
}  // namespace

TMetroMsg::TMetroMsg(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TMetroMsg::CreateForm()
{
    cClassName = "TMetroMsg";
    nClientWidth = designWidth;
    nClientHeight = designHeight;
    lCentered = true;
    setCaption("TMetroMsg");
    setFont(makeFont("Arial", 16, 700));
    nClrPane = systemColour(SystemColour::ButtonFace);
    nGradientStyle = gsVERTICAL;
    nClrPane2 = systemColour(SystemColour::ButtonShadow);
    // Create runs after the form's properties are set and before any control is made, since every
    // control is placed on its client area.
    Create();

    oBevel1 = new TBevel(client());
    setBounds(oBevel1, 0, 0, designWidth, designHeight);
    oBevel1->setTransparent(true);
    oBevel1->setBorderStyle(TBevel::bvFRAME);

    oBtnOk = new TButtonEx(oBevel1, "Aceptar");
    setBounds(oBtnOk, 173, designButtonTop, 172, 50);
    // The buttons are anchored only at the top, so fitToText is what moves them down when the text
    // grows.
    setAnchors(oBtnOk, akTOP);
    setAnswerButtonLook(oBtnOk, acceptButtonText, acceptButtonPane, "Enter");
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };

    oBtnCancel = new TButtonEx(oBevel1, "Cancelar");
    setBounds(oBtnCancel, 373, designButtonTop, 172, 50);
    setAnchors(oBtnCancel, akTOP);
    setAnswerButtonLook(oBtnCancel, cancelButtonText, cancelButtonPane, "Esc");
    oBtnCancel->OnClick = [this](TButtonEx *) { BtnCancelClick(); };

    oTexto = new TLabel(oBevel1);
    setBounds(oTexto, designTextLeft, designTextTop, designTextWidth, designTextHeight);
    setAnchors(oTexto, akLEFT | akTOP | akRIGHT);
    oTexto->setTextColour(rgbColour(255, 255, 255));
    oTexto->setAlignment(taLEFT | taVCENTER);
    oTexto->setMultiLine(true);
    oTexto->setAutoSize(false);

    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) { return FormKeyDown(key); };
}

bool TMetroMsg::Show(int mode)
{
    createAndInitialize();
    const QRect available = monitorClientRect(this);
    // The width is settled first because fitToText derives the text width from the current width.
    if (width() > available.width())
        resize(narrowedBoxWidth(width(), available.width()), height());
    fitToText(available.height());
    return TMetroForm::Show(mode);
}

void TMetroMsg::fitToText(int availableHeight)
{
    const int boxWidth = descaled(width());
    // The text keeps the design margins around it: the design width gives 670, and a box narrowed
    // to 600 gives 550.
    const int textWidth = boxWidth - (designWidth - designTextWidth);
    // The label's own measure of its wrapped text, with a line's breath above and below.
    const int needed = descaled(oTexto->heightForWidth(scaled(textWidth))) + 12;
    // The box only grows, and never past the work area. Example: a measured height of 150 gives
    // 162 needed and 56 extra; with 600 available the cap is 412, so the box becomes 244 high, the
    // text 162 and the buttons move to 172.
    const int extra = std::clamp(needed - designTextHeight, 0, std::max(0, descaled(availableHeight) - designHeight));
    const int boxHeight = designHeight + extra;
    resize(width(), scaled(boxHeight));
    setBounds(oBevel1, 0, 0, boxWidth, boxHeight);
    setBounds(oTexto, designTextLeft, designTextTop, textWidth, designTextHeight + extra);
    for (TButtonEx *button : {oBtnOk, oBtnCancel})
        setBounds(button, descaled(button->x()), designButtonTop + extra, descaled(button->width()),
                  descaled(button->height()));
}

void TMetroMsg::SetStyle(int style)
{
    // The base style goes first, and the pane and text colours below override what it set; any
    // style other than 0 takes the dark look.
    TMetroForm::SetStyle(style);
    if (style == 0) {
        nClrPane = systemColour(SystemColour::ButtonFace);
        nGradientStyle = gsVERTICAL;
        oTexto->setTextColour(rgbColour(64, 64, 64));
    } else {
        nClrPane = rgbColour(52, 81, 87);
        nGradientStyle = gsNONE;
        oTexto->setTextColour(rgbColour(255, 255, 255));
    }
    oBtnOk->setStyle(style);
    oBtnCancel->setStyle(style);
    update();
}

namespace {

int cargoKey(const TButtonEx *button)
{
    const std::string cargo = button->Cargo.text();
    // The first byte is read unsigned so bytes above 127 stay positive; an empty Cargo gives 0,
    // which the callers treat as no key.
    return cargo.empty() ? 0 : int(static_cast<unsigned char>(cargo[0]));
}

bool answersOk(const TMetroMsg &box, int key)
{
    return key == 13 || (cargoKey(box.oBtnOk) != 0 && key == cargoKey(box.oBtnOk));
}

bool answersCancel(const TMetroMsg &box, int key)
{
    return key == 27 || (cargoKey(box.oBtnCancel) != 0 && key == cargoKey(box.oBtnCancel));
}

bool usable(const TMetroMsg &box, const TButtonEx *button)
{
    return button->isVisibleTo(&box) && button->isEnabled();
}

}  // namespace

bool TMetroMsg::FormKeyDown(int key)
{
    // OK is checked first, so a key shared by both buttons' Cargo clicks OK; Enter and Esc are
    // consumed even when their button cannot be pressed.
    if (answersOk(*this, key)) {
        if (usable(*this, oBtnOk))
            oBtnOk->click();
        return true;
    }
    if (answersCancel(*this, key)) {
        if (usable(*this, oBtnCancel))
            oBtnCancel->click();
        return true;
    }
    return false;
}

bool TMetroMsg::usesKey(int vk) const
{
    return (answersOk(*this, vk) && usable(*this, oBtnOk)) || (answersCancel(*this, vk) && usable(*this, oBtnCancel));
}

void TMetroMsg::BtnOkClick()
{
    nModalResult = 1;
    // OnAnswer runs with nModalResult already set and before Close, so the handler sees the answer
    // while the box is still open.
    if (OnAnswer)
        OnAnswer(1);
    Close();
}

void TMetroMsg::BtnCancelClick()
{
    nModalResult = 2;
    if (OnAnswer)
        OnAnswer(2);
    Close();
}
