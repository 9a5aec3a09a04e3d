#pragma once
// The dialog that lists the documents the scanners uploaded (or the text copies of earlier
// imports) for the retail side to import one (serverlink/DocumentImport.h).
#include "common/Value.h"
#include "forms/TForm.h"

#include <functional>
#include <string>

class TBtnBmp;
class TEditBrowse;
class TLabel;

class TMurvexDocumento : public TForm
{
public:
    // rows: {scanner, number, date, time, seller, ...}; typeName: shown after the label.
    TMurvexDocumento(const std::string &typeName, const List &rows, QWidget *parentForm = nullptr);

    TLabel *oLabel1 = nullptr;
    TEditBrowse *oLineas = nullptr;
    TBtnBmp *oBtnOk = nullptr;
    TBtnBmp *oBtnCancel = nullptr;

    // Told the chosen row's index (from 0) when the dialog ends with OK (the form deletes
    // itself when closed).
    std::function<void(int row)> OnAceptar;

    void CreateForm();
    void FormInitialize();
    void accept();

private:
    std::string m_typeName;
    std::shared_ptr<List> m_rows;
};

// Registers the dialog under DocumentImportWords::chooser: (type name, rows) -> the chosen
// row's index, or none.
void registerMurvexDocumento();
