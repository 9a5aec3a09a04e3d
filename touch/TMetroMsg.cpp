#include "touch/TMetroMsg.h"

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

TMetroMsg::TMetroMsg(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TMetroMsg::CreateForm()
{
    cClassName = "TMetroMsg";
    nClientWidth = 720;
    nClientHeight = 188;
    lCentered = true;
    setCaption("TMetroMsg");
    setFont(makeFont("Arial", 16, 700));
    nClrPane = systemColour(SystemColour::ButtonFace);
    nGradientStyle = gsVERTICAL;
    nClrPane2 = systemColour(SystemColour::ButtonShadow);
    Create();

    oBevel1 = new TBevel(client());
    setBounds(oBevel1, 0, 0, 720, 188);
    oBevel1->setTransparent(true);
    oBevel1->setBorderStyle(TBevel::bvFRAME);

    oBtnOk = new TButtonEx(oBevel1, "Aceptar");
    setBounds(oBtnOk, 173, 116, 172, 50);
    setAnchors(oBtnOk, akTOP);
    setAnswerButtonLook(oBtnOk, acceptButtonText, acceptButtonPane, "Enter");
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };

    oBtnCancel = new TButtonEx(oBevel1, "Cancelar");
    setBounds(oBtnCancel, 373, 116, 172, 50);
    setAnchors(oBtnCancel, akTOP);
    setAnswerButtonLook(oBtnCancel, cancelButtonText, cancelButtonPane, "Esc");
    oBtnCancel->OnClick = [this](TButtonEx *) { BtnCancelClick(); };

    oTexto = new TLabel(oBevel1);
    setBounds(oTexto, 24, 4, 670, 106);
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
    const int available = monitorClientRect(this).width();
    if (width() > available)
        resize(narrowedBoxWidth(width(), available), height());
    return TMetroForm::Show(mode);
}

void TMetroMsg::SetStyle(int style)
{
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

bool TMetroMsg::FormKeyDown(int key)
{
    auto cargoKey = [](const TButtonEx *button) {
        const std::string cargo = button->Cargo.text();
        return cargo.empty() ? 0 : int(static_cast<unsigned char>(cargo[0]));
    };
    auto usable = [this](TButtonEx *button) { return button->isVisibleTo(this) && button->isEnabled(); };
    if (key == 13 || (cargoKey(oBtnOk) != 0 && key == cargoKey(oBtnOk))) {
        if (usable(oBtnOk))
            oBtnOk->click();
        return true;
    }
    if (key == 27 || (cargoKey(oBtnCancel) != 0 && key == cargoKey(oBtnCancel))) {
        if (usable(oBtnCancel))
            oBtnCancel->click();
        return true;
    }
    return false;
}

void TMetroMsg::BtnOkClick()
{
    nModalResult = 1;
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
