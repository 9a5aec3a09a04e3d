/*
 * Lists the documents that still have lines on the device and reopens the chosen one in a capture
 * form. CreateForm builds a bottom bar with "Abrir" and "Cancelar" over a card list whose second
 * item shows each row's date over its time. FormInitialize sizes the form like the capture form,
 * fills the list from pendingDocuments (the given database, else ODB) and shows the empty-list
 * label when no row comes back. Enter and Esc act as the two buttons. BtnOkClick closes the form
 * before calling the function that the capture form registers in openCaptureForm; with none
 * registered, choosing a document only closes the list.
 */
#include "scanner/Entradas.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/Empresas.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TBevel.h"
#include "kit/TButtonEx.h"
#include "kit/TCardList.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "kit/VirtualKeys.h"
#include "scanner/Entrada.h"
#include "touch/MetroMsgProcedures.h"
#include "touch/Monitor.h"

#include <algorithm>

Rows pendingDocuments(TDataSource &db)
{
    // A null and an empty Tipo both read as "Tipo por elegir"; any non-empty type other than IN
    // and EN reads as a gift list.
    return db.QueryArray("SELECT Numero, Fecha, CASE ifnull(Tipo,'') WHEN 'IN' THEN 'Inventario' WHEN 'EN' "
                         "THEN 'Entrada de almacén' WHEN '' THEN 'Tipo por elegir' ELSE 'Lista de regalos' END, "_ansi
                         "Hora, Vendedor "
                         "FROM Documentos WHERE EXISTS (SELECT 1 FROM Lineas WHERE Lineas.Numero=Documentos.Numero) "
                         "ORDER BY Numero");
}

std::function<void(int64_t)> &TEntradas::openCaptureForm()
{
    // One function shared by every list, empty until something assigns it; callers test it before
    // calling.
    static std::function<void(int64_t)> open;
    return open;
}

TEntradas::TEntradas(QWidget *parentForm, TDataSource *db) : TMetroForm(parentForm), m_db(db)
{
    CreateForm();
}

void TEntradas::CreateForm()
{
    cClassName = "TEntradas";
    nSlide = 8;
    nBorderStyle = bsNONE;
    nClientWidth = 800;
    nClientHeight = 480;
    lCentered = true;
    setCaption("Entradas");
    setFont(makeFont("Arial Narrow", 16));
    setPaneColour(rgbColour(60, 99, 128));
    Create();

    oBevel2 = new TBevel(client());
    setBounds(oBevel2, 0, 396, 800, 84);
    oBevel2->setPaneColour(rgbColour(117, 152, 166));
    setAlign(oBevel2, alBOTTOM);

    oBtnOk = new TButtonEx(oBevel2, "Abrir");
    oBtnOk->setPaneColour(rgbColour(69, 105, 90));
    oBtnCancel = new TButtonEx(oBevel2, "Cancelar");
    oBtnCancel->setPaneColour(rgbColour(143, 74, 67));
    for (TButtonEx *button : {oBtnOk, oBtnCancel}) {
        button->setFont(makeFont("Arial", 16, QFont::Bold));
        button->setTextColour(rgbColour(255, 255, 255));
        button->setFocusPolicy(Qt::NoFocus);
    }
    oBtnOk->OnClick = [this](TButtonEx *) { BtnOkClick(); };
    oBtnCancel->OnClick = [this](TButtonEx *) { BtnCancelClick(); };
    setAlign(oBtnOk, alLEFT, QMargins(8, 4, 4, 8));
    setAlign(oBtnCancel, alCLIENT, QMargins(4, 4, 8, 8));

    oBevel1 = new TBevel(client());
    oBevel1->setPaneColour(rgbColour(117, 152, 166));
    setAlign(oBevel1, alCLIENT);

    oLineas = new TCardList(oBevel1);
    oLineas->setCardHeight(75);
    // The capture form's card colours: the chosen document stands out in white.
    oLineas->nClrPane = rgbColour(171, 200, 211);
    oLineas->nClrHot = rgbColour(199, 218, 226);
    oLineas->nClrActive = rgbColour(255, 255, 255);
    oLineas->AddItem(1, 0, 0, 120, 0);
    oLineas->AddItem(2, 0, 0, 150, 0, taRIGHT | taVCENTER);
    oLineas->AddItem(3, 120, 0, 0, 0);
    oLineas->OnCardPaint = [](TCardList *list, int item, std::string &value, int &, int &, int row) {
        // Rows count from 1. Fecha (column 1) may arrive as a date or as SQL text, which sqlToDate
        // reads; Hora is column 3, and a row without it leaves the second line empty.
        if (item == 2 && row >= 1 && row <= int(list->aData.size())) {
            const Row &data = list->aData[size_t(row - 1)];
            const Value &fecha = data.size() > 1 ? data[1] : Value();
            const Date day = fecha.isDate() ? fecha.date() : sqlToDate(fecha.toString());
            value = DTOC(day) + "\n" + (data.size() > 3 ? data[3].toString() : std::string());
        }
        return true;
    };
    setAlign(oLineas, alCLIENT, QMargins(8, 8, 8, 0));

    oNada = new TLabel(oBevel1, PendingDocumentsWords::nothingToOpen);
    oNada->setFont(makeFont("Arial", 20, QFont::Bold));
    oNada->setTextColour(rgbColour(255, 255, 255));
    oNada->setTransparent(true);
    oNada->setAlignment(taCENTER | taVCENTER);
    oNada->setMultiLine(true);
    setAlign(oNada, alCLIENT, QMargins(24, 24, 24, 24));
    oNada->hide();

    // Only Esc and Enter are taken (true); any other key returns false and goes on its way.
    OnKeyDown = [this](TForm *, int key, Qt::KeyboardModifiers) {
        if (key == Vk::Escape)
            BtnCancelClick();
        else if (key == Vk::Return)
            BtnOkClick();
        else
            return false;
        return true;
    };
    OnShow = [](TForm *) { METROMSGBUSY(true); };
    OnSize = [this](TForm *, int, int) { placeButtonsAndDate(); };
    OnInitialize = [this](TForm *) { FormInitialize(); };
}

bool TEntradas::usesKey(int vk) const
{
    switch (vk) {
    case Vk::Return:
    case Vk::Escape:
    case Vk::Up:
    case Vk::Down:
    case Vk::Prior:
    case Vk::Next:
    case Vk::Home:
    case Vk::End:
        return true;
    default:
        return false;
    }
}

void TEntradas::FormInitialize()
{
    // Sized as the capture form.
    const QRect geometry = captureFormGeometry(monitorRect(this));
    setGeometry(geometry);
    // With neither a given database nor ODB the list is empty and the empty-list label shows.
    TDataSource *db = m_db ? m_db : ODB.get();
    oLineas->setData(db ? pendingDocuments(*db) : Rows{});
    oNada->setVisible(oLineas->aData.empty());
    placeButtonsAndDate();
}

void TEntradas::placeButtonsAndDate()
{
    // "Abrir" and "Cancelar" share the bar.
    const int clientWidth = descaled(width());
    // Example: a client 800 wide gives (800 - 24) / 2 = 388 for "Abrir", and "Cancelar", aligned
    // to the client, fills the rest inside its margins; below 224 wide "Abrir" stays at 100.
    setBounds(oBtnOk, 8, 4, std::max(100, (clientWidth - 24) / 2), 72);
    realign(client());
    // The item 2 (date over time) ends inside the card's right edge, with room for the
    // card's margins and a scroll bar.
    oLineas->item(2).bounds.moveLeft(std::max(0, clientWidth - 16 - 150 - 32));
    oLineas->update();
}

void TEntradas::BtnOkClick()
{
    const int row = oLineas->nIndex();
    // With no valid row chosen, nDoc keeps its value, and a value of 0 opens nothing.
    if (row >= 1 && row <= int(oLineas->aData.size()))
        nDoc = int64_t(oLineas->aData[size_t(row - 1)][0].number());
    const int64_t document = nDoc;
    // The list is closed and its messages processed before the capture form is opened, so the new
    // form does not appear under it.
    Close(true);
    processMessages();
    if (document && openCaptureForm()) {
        METROMSGBUSY();
        openCaptureForm()(document);
    }
}

void TEntradas::BtnCancelClick()
{
    Close(true);
}
