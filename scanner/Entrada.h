#pragma once
// The capture form: one document (an inventory "IN", a warehouse entry "EN" or a gift list
// "LR") captured line by line. A scanner types each code and Enter, the user taps the
// keypad; every key goes through the keypad machine (TCaptureKeypad), every line is saved
// in the company database the moment it is confirmed (TCaptureDocument). The side menu
// deletes or sends the document.
#include "common/AnsiLiteral.h"
#include "common/Value.h"
#include "scanner/CaptureDocument.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/Tecla.h"
#include "touch/TMetroForm.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBevel;
class TButtonEx;
class TCardList;
class IdleCheckpoint;
class TDataSource;
class TLabel;
class TMenuLateral;
class TTimer;

namespace CaptureFormWords {
inline constexpr const char *inventory = "Inventario";
inline constexpr const char *warehouseEntry = "Entrada de almacén"_ansi;
inline constexpr const char *giftList = "Lista de regalos";
inline constexpr const char *deleteQuestion = "¿Desea borrar este documento?"_ansi;
inline constexpr const char *sureQuestion = "¿Está seguro?"_ansi;
inline constexpr const char *sendQuestion = "¿Desea enviar este documento?"_ansi;
inline constexpr const char *emptyDocument = "El documento está vacio."_ansi;
// Without its own number every device of a user would replace the others' documents.
inline constexpr const char *noScannerNumber =
    "No se puede enviar: este lector no tiene número. Póngale uno en Ajustes (Nº lector); "
    "cada lector necesita el suyo."_ansi;
// Every number that the server's document column holds is taken by a document of this device.
inline constexpr const char *noDocumentNumber =
    "No se puede crear el documento: no queda ningún número de documento libre. Envíe o borre "
    "documentos pendientes, o avise al servicio técnico."_ansi;
inline constexpr const char *deleteButton = "Borrar";
inline constexpr const char *sendButton = "Enviar";
inline constexpr const char *showUnbalanced = "Mostrar\rdescuadrados";
inline constexpr const char *showAll = "Mostrar\rtodo";
inline constexpr int foregroundInterval = 2500;
}  // namespace CaptureFormWords

// What the form shows of the scans that wait for its input to be confirmed: how many, and the
// newest code (Windows-1252).
std::string waitingScansText(const std::vector<std::string> &codes);

// The margin around the two panels for a client of width x height (design units): 8, more
// on large screens so that the panels do not grow past a comfortable size.
int captureFormMargin(int width, int height);

// The capture form's window on a monitor: centred, at most 1280 x 800 (800 x 1280 upright).
QRect captureFormGeometry(const QRect &monitor);

// The header text: the document's kind and number, then its date and time on a second line.
std::string captureHeader(const std::string &tipo, int64_t numero, Date fecha, const std::string &hora);

// Whether the foreground timer may bring the capture form to the front, with active the
// window that has the keyboard (none when another program has it). Never over the form's
// own boxes, menus and dialogs (windows whose parents lead to the form), nor over a modal
// window.
bool captureFormMayRaise(const QWidget *form, const QWidget *active);

class TEntrada : public TMetroForm, public ScanTarget
{
public:
    // db: the company database; ODB when none is given.
    explicit TEntrada(QWidget *parentForm, TDataSource *db = nullptr);
    ~TEntrada() override;

    TBevel *oBevel2 = nullptr;
    TBevel *oBevel3 = nullptr;
    TCardList *oLineas = nullptr;
    TBevel *oBevel1 = nullptr;
    TButtonEx *oBtnMenu = nullptr;
    TLabel *oHeader = nullptr;
    TLabel *oEspera = nullptr;  // the scans waiting for an input to be confirmed
    TButtonEx *oTecla7 = nullptr, *oTecla8 = nullptr, *oTecla9 = nullptr, *oTeclaBorrar = nullptr;
    TButtonEx *oTecla4 = nullptr, *oTecla5 = nullptr, *oTecla6 = nullptr, *oTeclaCant = nullptr;
    TBevel *oBevel7 = nullptr;
    TButtonEx *oTecla1 = nullptr, *oTecla2 = nullptr, *oTecla3 = nullptr, *oTecla0 = nullptr;
    TButtonEx *oTeclaPunto = nullptr;
    TButtonEx *oBtnFiltrar = nullptr;  // never made
    TButtonEx *oTeclaBuscar = nullptr;
    TBevel *oBevel8 = nullptr;
    TButtonEx *oBtnOk = nullptr;
    TButtonEx *oBtnEstado = nullptr;
    TBevel *oPie = nullptr;
    TLabel *oLabel1 = nullptr;
    TLabel *oPrecio = nullptr;
    TLabel *oTotal = nullptr;
    TBevel *oBevel10 = nullptr;
    TTimer *oTimer1 = nullptr;
    TBevel *oPie2 = nullptr;
    TBevel *oBevel12 = nullptr;
    TLabel *oUltimo = nullptr;
    TLabel *oUltimoCantidad = nullptr;
    QPointer<TMenuLateral> oSideMenu;

    // The document (type, number, date, time, salesperson, last-article count) and the
    // keypad (state, buffer, lines, current line).
    TCaptureDocument &oDocument() { return *m_document; }
    TCaptureKeypad &oKeypad() { return *m_keypad; }
    const std::string &cTipo() const { return m_document->cTipo; }
    int64_t nDoc() const { return m_document->nDoc; }
    bool lFiltrar = false;

    void FormInitialize();
    void FormSize(int width, int height);
    void Tecla(const std::string &key);
    void TeclaClick(TButtonEx *button);
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormChar(char character);
    virtual void UpdateTasks() {}
    virtual void UpdateToolbar() {}
    void FormClose();
    void BtnMenuClick();
    void Borrar();
    void Enviar();
    // Opens the document, or with number 0 starts a new one of the type (the current type
    // when none is given); without arguments reloads the open one.
    void Load(int64_t numero = 0, const std::string &tipo = {});
    void SaveLinea();
    bool LineasCardPaint(TCardList *list, int item, std::string &value, int &textColour, int &paneColour, int row);
    void Filtrar();
    void BtnEstadoClick();
    void PrecioClick(TLabel *label);
    void SavePrecio(std::optional<double> price = std::nullopt);
    // row: the card list's row (from 1; 0 for none).
    void LineasCardChange(int row);
    void CalculaTotales();
    void LineasContextMenu(const QPoint &point);
    void FormShow();
    void Timer1Timer();
    void FormActivate();
    // The form has the keyboard to itself: shown, active, on top, not waiting on a box.
    bool takesKeys() const;
    // A code is being typed into the form, or scans are kept for it.
    bool scanUnderWay() const;
    // Nothing typed, a code, a quantity or a price being typed: where a scan may go.
    KeyRouting::Form keypadState() const override;
    // Not shown yet: its document is loading (a new one downloads the catalogue first).
    bool loading() const override { return !m_shown; }
    void showWaitingScans(const std::vector<QString> &codes) override;

protected:
    bool WMClose() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_shown = false;
    class Store;
    class Lookup;
    class Questions;

    void CreateForm();
    void createKeypad();
    TButtonEx *makeKey(QWidget *parent, const std::string &name, const std::string &caption, int colour);
    void placeKeypad();
    void applyMargin(int margin);
    // Shows the keypad's lines in the card list and its current line as the current card.
    void showLines();
    // The catalogue data of a line opened without it, read into the line and its card.
    void readCatalogue(int index);
    void updateLastArticle();
    // A typed character that a line's code cannot hold.
    void unstorable(const std::string &asRead);
    void endPriceEdit();
    // From the "Sí" to sending on, the document takes no new line: the lines read before the
    // question are the ones that leave the device, and the document goes with them.
    void closeToNewLines();
    // Runs a dialog of the form's own with the foreground timer stopped.
    template <class Body>
    auto ownDialog(Body body);

    TDataSource *m_db;
    std::unique_ptr<TCaptureDocument> m_document;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<Lookup> m_lookup;
    std::unique_ptr<Questions> m_questions;
    std::unique_ptr<TCaptureKeypad> m_keypad;
    std::unique_ptr<IdleCheckpoint> m_checkpoint;
    TLabel *m_priceLabel = nullptr;  // the label clicked to edit the price
    int m_ownDialogs = 0;
    int m_margin = 8;
    bool m_syncingIndex = false;
    bool m_leaving = false;
};

// Makes the main window open capture forms for new documents and the pending-documents
// list open them for existing ones. The start procedure calls it once.
void installCaptureForms();
