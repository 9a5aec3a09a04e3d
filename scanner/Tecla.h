#pragma once
// The capture keypad: every key of a capture (a scanner types the code and Enter, the
// user taps the on-screen keypad) goes through Tecla, a four-state machine over the
// current line of the line list. It opens a line and collects its code, looks the code
// up on Enter, merges it with an equal line and saves it; it also edits the current
// line's quantity and price. The form supplies the line store, the lookup, the
// questions and the sounds; the machine itself touches no window and no database.
#include "common/AnsiLiteral.h"
#include "scanner/CaptureLineIndex.h"
#include "scanner/LineaEntrada.h"

#include <optional>
#include <string>
#include <vector>

enum CaptureState { stIDLE = 0, stCODE = 1, stQUANTITY = 2, stPRICE = 3 };

// What a lookup finds for a code: the unknown row has the article and name "?".
struct ArticleFound
{
    std::string Articulo = "?";
    std::string CBarras;
    std::string Nombre = "?";
    double Stock = 0;
    double Precio = 0;
    std::string Variacion;
    std::string Baja;
    bool lVariacion = false;  // found by a variation's own barcode

    bool unknown() const { return Articulo == "?"; }
};

struct VariationRow
{
    std::string Variacion;
    std::string CBarras;
    std::string Nombre;
    double Stock = 0;
    double Precio = 0;
};

// The document's lines in the database and what the form shows of them.
class CaptureLineStore
{
public:
    virtual ~CaptureLineStore() = default;
    // Saves the line (a new one gets its NLinea).
    virtual void SaveLinea(LineaEntrada &line) = 0;
    // Removes a saved line from the database; may raise an ErrorObject.
    virtual void DeleteLinea(const LineaEntrada &line) = 0;
    virtual void CalculaTotales() {}
    virtual void LineasCardChange() {}
    virtual void Redraw() {}
    // The line at index was taken out of the list, or changed while it was not current.
    virtual void LineRemoved(int) {}
    virtual void LineChanged(int) {}
    // The price label while a price is typed (editing) or back to normal.
    virtual void ShowPriceEdit(const std::string &) {}
    virtual void EndPriceEdit() {}
};

class ArticleLookup
{
public:
    virtual ~ArticleLookup() = default;
    // Variations, articles, barcode aliases and the price list, in this order.
    virtual ArticleFound Find(const std::string &code) = 0;
    virtual std::vector<VariationRow> Variations(const std::string &article) = 0;
    // The catalogue price of an article, 0 when it is not there.
    virtual double CatalogPrice(const std::string &article) = 0;
};

class CaptureQuestions
{
public:
    virtual ~CaptureQuestions() = default;
    virtual bool YesNo(const std::string &question) = 0;
    // The variation picker; none when cancelled.
    virtual std::optional<VariationRow> PickVariation(const std::string &article,
                                                      const std::vector<VariationRow> &variations) = 0;
    // A message the user acknowledges.
    virtual void Tell(const std::string &) {}
};

class CaptureSounds
{
public:
    virtual ~CaptureSounds() = default;
    virtual void Play(const std::string &name) = 0;
};

namespace KeypadWords {
inline constexpr const char *deleteKey = "\x08";
inline constexpr const char *quantityKey = "*";
inline constexpr const char *confirmKey = "\x0D";
inline constexpr const char *deleteLineQuestion = "¿Desea eliminar esta entrada?"_ansi;
inline constexpr const char *foundSound = "FOUND";
inline constexpr const char *notFoundSound = "NOTFOUND";
// The longest code a line keeps: the barcode column of the lines, here and on the server.
inline constexpr size_t maxCodeLength = 20;
// The most digits before the decimal comma that a quantity or a price can have: what the
// program's pictures for them show (999.999,99). A scanner's code typed into "Cant." or the
// price is longer than that, whatever the pace of its keys.
inline constexpr size_t maxWholeDigits = 6;
}  // namespace KeypadWords

// The message for a code longer than a line keeps.
std::string codeTooLongText(size_t length);
// The message for a code with characters a line cannot keep, given as it was read.
std::string unstorableCodeText(const std::string &asRead);
// The message for a code of blanks only.
std::string blankCodeText();
// The message for a quantity (or a price) typed with more digits than one can have, as typed.
std::string tooManyDigitsText(bool price, const std::string &typed);
// Whether a typed quantity or price has more digits before its decimal comma than one can have.
bool tooManyDigits(const std::string &typed);

class TCaptureKeypad
{
public:
    TCaptureKeypad(CaptureLineStore &store, ArticleLookup &lookup, CaptureQuestions &questions, CaptureSounds &sounds);

    int nState = stIDLE;
    std::string cEntrada;
    bool lErase = true;
    double nOldValue = 0;
    std::vector<LineaEntrada> aData;
    int nIndex = -1;  // current line, -1 for none

    // The lines on the list hold what the database holds: a change to a saved line is
    // made on a copy and taken over only once that copy is saved. A new line whose first
    // save failed stays on the list without its line number (shown as not saved) and is
    // saved again before the next confirmed key.
    void Tecla(const std::string &key);
    // A character was typed that a line's code cannot hold (asRead: as the keyboard typed
    // it). A code is taken whole or not at all: the code being typed is refused at its
    // Enter, with a message that shows it as it was read. Ignored outside a code.
    void Unstorable(const std::string &asRead);
    // The price label was clicked.
    void PrecioClick();
    // The person left the keypad (its side menu): a quantity, a price or a code typed by hand
    // and not confirmed is dropped, and the line shows again what is stored (a new line being
    // typed goes). True when keys typed into it were dropped (the error sound has played).
    bool DropUnconfirmedInput();
    void SavePrecio(std::optional<double> price = std::nullopt);

    LineaEntrada *current();
    // aData was replaced as a whole (a document loaded).
    void LinesReplaced();
    // Indexes the lines for merging now rather than at the next scan (a long document's
    // index is built once, before the first scan needs it).
    void IndexLines();

private:
    void onDelete();
    void onConfirm();
    void onType(const std::string &key);
    // Refuses the code being typed: the error sound, no line, the message.
    void refuseCode(const std::string &message);
    void lookUpCode();
    void removeCurrentLine();
    void removeLine(int index);
    void clampIndex();
    // Saves the changed copy of the line, which takes it over once saved; raises otherwise.
    void saveInto(LineaEntrada &line, LineaEntrada changed);
    void saveUnsavedLines();

    CaptureLineStore &m_store;
    ArticleLookup &m_lookup;
    CaptureQuestions &m_questions;
    CaptureSounds &m_sounds;
    CaptureLineIndex m_lineIndex;
    // Whether a line on the list may still wait for its first save; cleared by a walk that
    // finds none.
    bool m_maybeUnsaved = true;
    // The code being typed as it was read, and whether it holds a character a line cannot.
    std::string m_asRead;
    bool m_unstorable = false;
};

// The numeric value of a typed buffer; a decimal comma reads as a decimal point.
double bufferValue(const std::string &buffer);
// A price as the price editor starts it: two decimals after a comma, no thousands ("12,50").
std::string priceEditText(double price);
