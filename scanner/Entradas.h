#pragma once
// The list of pending documents: "Abrir" reopens the chosen one in a new capture form.
#include "common/AnsiLiteral.h"
#include "data/DataSource.h"
#include "touch/KeyUse.h"
#include "touch/TMetroForm.h"

#include <cstdint>
#include <functional>

class TBevel;
class TButtonEx;
class TCardList;
class TLabel;

namespace PendingDocumentsWords {
inline constexpr const char *nothingToOpen =
    "No hay documentos pendientes de enviar.\n\nLos documentos empezados y aún no enviados aparecen aquí."_ansi;
}

// Pending documents ordered by number: Numero, Fecha, type name, Hora, Vendedor. A document
// without lines is left out: there is nothing in it to go on with. One whose header the repair
// made again without a type says so; its type is chosen as it is opened.
Rows pendingDocuments(TDataSource &db);

class TEntradas : public TMetroForm, public KeyUse
{
public:
    explicit TEntradas(QWidget *parentForm, TDataSource *db = nullptr);
    // Enter, Esc and the keys that move in the list; a typed character means nothing here.
    bool usesKey(int vk) const override;

    TBevel *oBevel1 = nullptr;
    TCardList *oLineas = nullptr;
    // Over the empty list: that there is nothing to open.
    TLabel *oNada = nullptr;
    TBevel *oBevel2 = nullptr;
    TButtonEx *oBtnCancel = nullptr;
    TButtonEx *oBtnOk = nullptr;
    int64_t nDoc = 0;

    void BtnOkClick();
    void BtnCancelClick();

    // Opens a capture form for a document number; the capture form installs it.
    static std::function<void(int64_t document)> &openCaptureForm();

private:
    void placeButtonsAndDate();
    void CreateForm();
    void FormInitialize();
    TDataSource *m_db;
};
