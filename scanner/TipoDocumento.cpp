/*
 * Asks, in a modal form, the type of a document whose type was lost in a database repair. Three
 * buttons each write a type code into the shared cTipo string and close. Cancel and Escape close
 * without writing. CHOOSEDOCUMENTTYPE shows the form, waits until it is gone, and answers the
 * string through a shared pointer taken before showing, so the answer outlives the form.
 */
#include "scanner/TipoDocumento.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "kit/VirtualKeys.h"

#include <QPointer>

std::string documentTypeQuestionText(int64_t number)
{
    return "No se sabe de qué tipo es el documento "_ansi + std::to_string(number) +
           ": al reparar la base de datos solo quedaban sus líneas. Elija su tipo para abrirlo."_ansi;
}

TTipoDocumento::TTipoDocumento(QWidget *parentForm, int64_t number) : TMetroForm(parentForm)
{
    CreateForm(number);
}

void TTipoDocumento::CreateForm(int64_t number)
{
    cClassName = "TTipoDocumento";
    nSlide = 15;
    nBorderStyle = bsNONE;
    nClientWidth = 680;
    nClientHeight = 400;
    lCentered = true;
    setCaption("Tipo de documento");
    setFont(makeFont("Arial", 16));
    setPaneColour(rgbColour(60, 99, 128));
    Create();
    // With this handler cleared, a tap on the backdrop runs nothing, so only a button or Escape
    // ends the question.
    backdrop()->OnClick = nullptr;

    oTexto = new TLabel(client(), documentTypeQuestionText(number));
    oTexto->setFont(makeFont("Arial", 18, QFont::Bold));
    oTexto->setTextColour(rgbColour(255, 255, 255));
    oTexto->setTransparent(true);
    oTexto->setMultiLine(true);
    oTexto->setAlignment(taCENTER | taVCENTER);
    setBounds(oTexto, 20, 8, 640, 96);

    // The main window's buttons, in its order and colour.
    const auto button = [this](const char *caption, int top, int colour) {
        auto *made = new TButtonEx(client(), caption);
        setBounds(made, 20, top, 640, 56);
        made->setFont(makeFont("Arial", 20, 700));
        made->setPaneColour(colour);
        made->setTextColour(rgbColour(255, 255, 255));
        made->setStyle(2);
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    const int documentColour = rgbColour(28, 119, 168);
    oBtnInventario = button(DocumentTypeWords::inventory, 112, documentColour);
    oBtnEntrada = button(DocumentTypeWords::entry, 176, documentColour);
    oBtnLista = button(DocumentTypeWords::giftList, 240, documentColour);
    oBtnCancel = button(DocumentTypeWords::cancel, 320, rgbColour(143, 74, 67));
    // The code passed to choose is the answer CHOOSEDOCUMENTTYPE returns.
    oBtnInventario->OnClick = [this](TButtonEx *) { choose("IN"); };
    oBtnEntrada->OnClick = [this](TButtonEx *) { choose("EN"); };
    oBtnLista->OnClick = [this](TButtonEx *) { choose("LR"); };
    oBtnCancel->OnClick = [this](TButtonEx *) { Close(true); };

    // Escape closes like Cancel and is reported as handled; every other key is left to the default
    // handling.
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        if (key != Vk::Escape)
            return false;
        Close(true);
        return true;
    };
}

// Escape is the only key the form claims.
bool TTipoDocumento::usesKey(int vk) const
{
    return vk == Vk::Escape;
}

void TTipoDocumento::choose(const std::string &type)
{
    *cTipo = type;
    Close(true);
}

std::string CHOOSEDOCUMENTTYPE(QWidget *parent, int64_t number)
{
    // Without a parent the form goes over the active form. The QPointer clears itself if the form
    // is deleted on close.
    QPointer<TTipoDocumento> form = new TTipoDocumento(parent ? parent : Application().activeForm(), number);
    // Taken before showing, because the form may be gone once the wait ends.
    const std::shared_ptr<std::string> chosen = form->cTipo;
    form->Show(0);
    processMessages();
    waitForWindow(form.data());
    return *chosen;
}
