/*
 * A modal chooser for an uploaded document. Its rows fill a grid that cannot be edited, appended
 * to or deleted from, and a double-click or OK hands the selected row's index to OnAceptar before
 * the form closes. The constructor copies the rows into a shared list that the grid reads, then
 * builds the controls; FormInitialize adds the columns and sizes them. registerMurvexDocumento
 * makes the dialog callable by name and returns the chosen index.
 */
#include "scanner/MurvexDocumento.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "forms/DialogFrame.h"
#include "forms/TBtnBmp.h"
#include "grid/TEditBrowse.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/TLabel.h"
#include "serverlink/DocumentImport.h"

TMurvexDocumento::TMurvexDocumento(const std::string &typeName, const List &rows, QWidget *parentForm)
    : TForm(parentForm), m_typeName(typeName), m_rows(std::make_shared<List>(rows))
{
    CreateForm();
}

void TMurvexDocumento::CreateForm()
{
    cClassName = "TMurvexDocumento";
    setDialogFrame(*this, 627, 306, "Importar documento de Murvex");

    oLabel1 = new TLabel(client(), "Seleccione un documento de");
    setBounds(oLabel1, 16, 20, 594, 14);
    oLineas = new TEditBrowse(client());
    oLineas->lCanAppend = false;
    oLineas->lAutoAppend = false;
    oLineas->lCanEdit = false;
    oLineas->lCanDelete = false;
    setBounds(oLineas, 16, 40, 594, 218);
    oLineas->OnDblClick = [this](GridModel &, int, ViewPos, int) {
        accept();
        return Value(0);
    };

    oBtnOk = new TBtnBmp(client(), "&Aceptar");
    oBtnOk->SetBitmaps("BMP_OK");
    oBtnOk->setDefault(true);
    setBounds(oBtnOk, 217, 268, 90, 25);
    oBtnOk->OnClick = [this](XBtnBmp *) { accept(); };
    oBtnCancel = addCancelButton(*this, 321, 268);
    setDialogKeys(*this, oBtnCancel);
    OnInitialize = [this](TForm *) { FormInitialize(); };
    Create();
    FormInitialize();
}

void TMurvexDocumento::FormInitialize()
{
    // FormInitialize runs at construction and again through OnInitialize; once the column list is
    // filled, the second call returns at once, so the columns are not added twice.
    if (!oLineas->aColumns.empty())
        return;
    oLabel1->setCaption("Seleccione un documento de " + m_typeName);
    oLineas->AddCol(Value(1), "@E 999,999", Value("IdScanner"), 60, XEditBrwCol::taCENTER);
    oLineas->AddCol(Value(2), "@E 999,999", Value("Nº documento"_ansi), 80, XEditBrwCol::taCENTER);
    oLineas->AddCol(Value(3), "", Value("Fecha"), 90, XEditBrwCol::taCENTER);
    oLineas->AddCol(Value(4), "", Value("Hora"), 60, XEditBrwCol::taCENTER);
    oLineas->AddCol(Value(5), "", Value("Vendedor"), 150);
    oLineas->SetData(m_rows);
    oLineas->Create();
    // The number columns are as wide as their titles in the grid's font.
    for (int column : {1, 2}) {
        const int designed = oLineas->aColumns[size_t(column - 1)]->nWidth;
        oLineas->AutoFit(column, true);
        // Keeps the wider of the designed and fitted widths: designed 80 and fitted 95 give 95.
        oLineas->aColumns[size_t(column - 1)]->nWidth = std::max(designed, oLineas->aColumns[size_t(column - 1)]->nWidth);
    }
    // The seller's column takes the rest of the grid's width.
    int used = 0;
    for (size_t i = 0; i + 1 < oLineas->aColumns.size(); ++i)
        used += oLineas->aColumns[i]->nWidth;
    // For example, a client width of 580 less 290 used gives 290; the minimum keeps 150 when
    // little is left.
    oLineas->aColumns.back()->nWidth = std::max(150, oLineas->nClientWidth - used);
    oLineas->Reload();
}

void TMurvexDocumento::accept()
{
    const long row = oLineas->nRow().n;
    // nRow counts from 1 and OnAceptar is told from 0; with no valid row the dialog stays open and
    // nothing is told.
    if (row < 1 || row > long(m_rows->size()))
        return;
    if (OnAceptar)
        OnAceptar(int(row - 1));
    nModalResult = 1;
    Close();
}

void registerMurvexDocumento()
{
    registerFunction(DocumentImportWords::chooser, [](const Arguments &arguments) {
        // A missing type name leaves the label without a suffix; rows that are missing or not a
        // list give an empty grid.
        const std::string typeName = arguments.empty() ? std::string() : arguments[0].text();
        const List rows = arguments.size() > 1 && arguments[1].isList() ? *arguments[1].list() : List();
        auto *dialog = new TMurvexDocumento(typeName, rows, Application().activeForm());
        Value chosen;
        // Only accept() sets chosen, so a dialog ended any other way returns an empty Value.
        dialog->OnAceptar = [&chosen](int row) { chosen = Value(row); };
        dialog->ShowModal();
        return chosen;
    });
}
