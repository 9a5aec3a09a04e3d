#pragma once
// The list of pending documents: "Abrir" reopens the chosen one in a new capture form.
#include "data/DataSource.h"
#include "touch/TMetroForm.h"

#include <functional>

class TBevel;
class TButtonEx;
class TCardList;

// Pending documents ordered by number: Numero, Fecha, type name, Hora, Vendedor.
Rows pendingDocuments(TDataSource &db);

class TEntradas : public TMetroForm
{
public:
    explicit TEntradas(QWidget *parentForm, TDataSource *db = nullptr);

    TBevel *oBevel1 = nullptr;
    TCardList *oLineas = nullptr;
    TBevel *oBevel2 = nullptr;
    TButtonEx *oBtnCancel = nullptr;
    TButtonEx *oBtnOk = nullptr;
    int nDoc = 0;

    void BtnOkClick();
    void BtnCancelClick();

    // Opens a capture form for a document number; the capture form installs it.
    static std::function<void(int document)> &openCaptureForm();

private:
    void placeButtonsAndDate();
    void CreateForm();
    void FormInitialize();
    TDataSource *m_db;
};
