/*
 * Turns keys into edits of a line list through four states: idle, code, quantity and price. Tecla
 * sends each key to delete, confirm or type handling, then mirrors the buffer into the current
 * line's code or quantity so the list shows the typing. Confirm first retries new lines whose save
 * failed, refuses bad codes or oversized numbers, then looks up, merges or saves inside
 * protectedBlock and returns to idle. Every change to a stored line is made on a copy that
 * saveInto takes over only after SaveLinea succeeds. m_lineIndex is told of each added and removed
 * line so merging can find equal lines.
 */
#include "scanner/Tecla.h"

#include "common/ErrorObject.h"
#include "common/NumberText.h"
#include "common/Value.h"

#include <algorithm>
#include <cstdio>

using namespace KeypadWords;

// Example: "12,5" becomes "12.5" and reads as 12.5.
double bufferValue(const std::string &buffer)
{
    std::string text = buffer;
    std::replace(text.begin(), text.end(), ',', '.');
    return VAL(text);
}

// Example: 12.5 prints as "12.50" and is shown as "12,50".
std::string priceEditText(double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", price);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

TCaptureKeypad::TCaptureKeypad(CaptureLineStore &store, ArticleLookup &lookup, CaptureQuestions &questions,
                               CaptureSounds &sounds)
    : m_store(store), m_lookup(lookup), m_questions(questions), m_sounds(sounds)
{
}

// Answers null for -1 and for an index left past the end, so callers check before using the line.
LineaEntrada *TCaptureKeypad::current()
{
    if (nIndex < 0 || nIndex >= int(aData.size()))
        return nullptr;
    return &aData[size_t(nIndex)];
}

std::string codeTooLongText(size_t length)
{
    return "El código leído tiene "_ansi + std::to_string(length) + " caracteres y no caben más de "_ansi +
           std::to_string(KeypadWords::maxCodeLength) + ". No se ha anotado."_ansi;
}

std::string unstorableCodeText(const std::string &asRead)
{
    return "El código leído \""_ansi + asRead +
           "\" tiene caracteres que no se pueden anotar en una línea. No se ha anotado."_ansi;
}

std::string blankCodeText()
{
    return "El código leído está en blanco. No se ha anotado."_ansi;
}

std::string tooManyDigitsText(bool price, const std::string &typed)
{
    return (price ? "El precio tecleado \""_ansi : "La cantidad tecleada \""_ansi) + typed +
           (price ? "\" tiene más cifras de las que puede tener un precio (hasta 999.999,99). No se ha anotado; "
                    "si era un código, léalo de nuevo."_ansi
                  : "\" tiene más cifras de las que puede tener una cantidad (hasta 999.999,99). No se ha anotado; "
                    "si era un código, léalo de nuevo."_ansi);
}

// Only the part before the first comma or point counts, and leading zeros are skipped.
// "0001234567,5" has 7 significant whole digits, more than 6, so it is refused. "999999,99" has 6
// and passes. An all-zero or empty whole part never counts as too long.
bool tooManyDigits(const std::string &typed)
{
    const size_t comma = typed.find_first_of(",.");
    const std::string whole = typed.substr(0, comma);
    const size_t first = whole.find_first_not_of('0');
    return first != std::string::npos && whole.size() - first > KeypadWords::maxWholeDigits;
}

// Setting m_maybeUnsaved makes the next confirm walk the loaded lines for any without a line
// number.
void TCaptureKeypad::LinesReplaced()
{
    m_lineIndex.Invalidate();
    m_maybeUnsaved = true;
}

void TCaptureKeypad::IndexLines()
{
    m_lineIndex.CatchUp(aData);
}

void TCaptureKeypad::Tecla(const std::string &key)
{
    if (key == deleteKey)
        onDelete();
    else if (key == quantityKey) {
        // Only from idle with a current line. The old quantity is kept for delete or refusal to
        // restore. lErase makes the first typed digit replace the shown text: quantity 3 shows
        // "3", and typing "5" gives "5", not "35".
        if (nState == stIDLE && current()) {
            nOldValue = current()->Cantidad;
            cEntrada = numberToText(nOldValue);
            lErase = true;
            nState = stQUANTITY;
        }
    } else if (key == confirmKey)
        onConfirm();
    else
        onType(key);

    // In quantity state the line shows the typed, unsaved quantity; onConfirm and onDelete rely on
    // this mirror and restore nOldValue themselves.
    if (LineaEntrada *line = current()) {
        if (nState == stCODE)
            line->CBarras = cEntrada;
        else if (nState == stQUANTITY)
            line->Cantidad = bufferValue(cEntrada);
    }
    if (nState == stPRICE)
        m_store.ShowPriceEdit(cEntrada);
    m_store.Redraw();
}

void TCaptureKeypad::Unstorable(const std::string &asRead)
{
    // An empty key opens the line and enters code state without adding to the buffer; the
    // character itself goes only into m_asRead.
    if (nState == stIDLE)
        onType("");  // the code starts with it: a line is opened for it as for any key
    if (nState != stCODE)
        return;
    m_unstorable = true;
    m_asRead += asRead;
    if (LineaEntrada *line = current())
        line->CBarras = cEntrada;
    m_store.Redraw();
}

void TCaptureKeypad::onDelete()
{
    if (nState == stIDLE) {
        // Nothing happens without a current line or when the question is answered no.
        if (!current() || !m_questions.YesNo(deleteLineQuestion))
            return;
        protectedBlock([&] {
            // A line number of 0 marks a line never saved, which only leaves the list.
            if (current()->NLinea != 0)
                m_store.DeleteLinea(*current());
            removeCurrentLine();
            m_store.LineasCardChange();
            m_store.CalculaTotales();
        });
        return;
    }
    if (!cEntrada.empty()) {
        // A shown value not yet typed over (lErase) goes whole; typed text loses its last
        // character.
        if (lErase)
            cEntrada.clear();
        else
            cEntrada.pop_back();
        return;
    }
    // With the buffer already empty, delete cancels the state: a new code line goes, a price goes
    // back to the catalogue price, a quantity to its old value.
    if (nState == stCODE)
        removeCurrentLine();
    else if (nState == stPRICE) {
        // Restoring the catalogue price saves the line; a failure goes to the error handler
        // and the keypad still returns to idle with the price label back to normal.
        const bool restored = protectedBlock([&] {
            if (current())
                SavePrecio(m_lookup.CatalogPrice(current()->Articulo));
            else
                m_store.EndPriceEdit();
        });
        if (!restored)
            m_store.EndPriceEdit();
    } else if (nState == stQUANTITY && current())
        current()->Cantidad = nOldValue;
    nState = stIDLE;
}

void TCaptureKeypad::onConfirm()
{
    // A failed lookup or save goes to the error handler; the keypad still returns to idle,
    // so that the next scan starts a line of its own instead of running into this code.
    saveUnsavedLines();
    // The refusals run in this order, each ending the confirm: unstorable characters, then length,
    // then blanks.
    if (nState == stCODE && m_unstorable) {
        refuseCode(unstorableCodeText(m_asRead));
        return;
    }
    // Example: a 21-character code is refused; 20 characters pass.
    if (nState == stCODE && cEntrada.size() > maxCodeLength) {
        // The server would cut it: refused here, where the user still has the article.
        refuseCode(codeTooLongText(cEntrada.size()));
        return;
    }
    // Reads the line's code, which Tecla mirrored from the buffer; a code like "   " is refused,
    // an empty one goes to lookUpCode.
    if (const LineaEntrada *line = current(); nState == stCODE && line && !line->CBarras.empty() &&
                                               line->CBarras.find_first_not_of(' ') == std::string::npos) {
        refuseCode(blankCodeText());
        return;
    }
    if ((nState == stQUANTITY || nState == stPRICE) && tooManyDigits(cEntrada)) {
        // Longer than a count or a price can be: a code typed into it. Nothing is stored; the
        // line keeps what it held, and the person is told what was typed.
        const bool price = nState == stPRICE;
        const std::string typed = cEntrada;
        // Only a quantity was mirrored into the line; a typed price never reached it.
        if (LineaEntrada *line = current(); line && !price)
            line->Cantidad = nOldValue;
        m_store.EndPriceEdit();
        cEntrada.clear();
        nState = stIDLE;
        m_sounds.Play(notFoundSound);
        m_store.Redraw();
        m_questions.Tell(tooManyDigitsText(price, typed));
        return;
    }
    protectedBlock([&] {
        if (nState == stCODE)
            lookUpCode();
        else if (nState == stQUANTITY) {
            // The typed quantity is only shown until it is saved.
            LineaEntrada *line = current();
            if (!line)
                return;
            // The typed quantity is put back to the stored one before saving, so a failed save
            // leaves the stored value on the list. Quantity 2 at price 1.25 saves an amount of
            // 2.50.
            const double typed = line->Cantidad;
            line->Cantidad = nOldValue;
            LineaEntrada changed = *line;
            changed.Cantidad = typed;
            changed.Importe = roundCents(changed.Cantidad * changed.Precio);
            m_store.EndPriceEdit();
            saveInto(*line, std::move(changed));
            m_store.LineasCardChange();
            m_store.CalculaTotales();
        } else if (nState == stPRICE)
            SavePrecio(bufferValue(cEntrada));
    });
    nState = stIDLE;
}

// The line is removed before LineasCardChange so the card count no longer includes it.
void TCaptureKeypad::refuseCode(const std::string &message)
{
    m_sounds.Play(notFoundSound);
    cEntrada.clear();
    m_asRead.clear();
    m_unstorable = false;
    removeCurrentLine();
    nState = stIDLE;
    m_store.LineasCardChange();
    m_questions.Tell(message);
}

void TCaptureKeypad::saveInto(LineaEntrada &line, LineaEntrada changed)
{
    // If SaveLinea raises, the line is untouched. The copy is passed by value so a new line's
    // NLinea, set by SaveLinea, is taken over.
    m_store.SaveLinea(changed);
    line = std::move(changed);
}

// New lines whose first save failed; quietly, as their failure has been reported already.
void TCaptureKeypad::saveUnsavedLines()
{
    // Skips saved lines and lines without an article. The code line being typed is left and keeps
    // the flag set. The walk stops at the first failure, leaving the flag set for the next
    // confirm.
    if (!m_maybeUnsaved)
        return;
    bool left = false;
    for (size_t i = 0; i < aData.size(); ++i) {
        LineaEntrada &line = aData[i];
        if (line.NLinea != 0 || line.Articulo.empty())
            continue;
        if (nState == stCODE && int(i) == nIndex) {
            left = true;
            continue;
        }
        if (!silentBlock([&] { saveInto(line, line); }))
            return;
        m_store.LineChanged(int(i));
    }
    m_maybeUnsaved = left;
}

void TCaptureKeypad::onType(const std::string &key)
{
    // From idle a new empty line is appended and made current; later keys in any state append to
    // the buffer.
    if (nState == stIDLE) {
        aData.push_back(LineaEntrada{});
        nIndex = int(aData.size()) - 1;
        cEntrada.clear();
        lErase = true;
        nState = stCODE;
        m_asRead.clear();
        m_unstorable = false;
    }
    if (lErase)
        cEntrada.clear();
    cEntrada += key;
    if (nState == stCODE)
        m_asRead += key;
    lErase = false;
}

void TCaptureKeypad::lookUpCode()
{
    LineaEntrada *line = current();
    if (!line)
        return;
    const std::string code = line->CBarras;
    // Enter on an empty code drops the new line, as a delete on an empty buffer does.
    if (code.empty()) {
        removeCurrentLine();
        return;
    }
    ArticleFound found = m_lookup.Find(code);
    // A code found by a variation's own barcode already names its variation, so no picker is
    // offered.
    if (!found.lVariacion) {
        m_sounds.Play(found.unknown() ? notFoundSound : foundSound);
        if (!found.unknown()) {
            std::vector<VariationRow> variations = m_lookup.Variations(found.Articulo);
            std::optional<VariationRow> chosen;
            // One variation is taken without asking; several open the picker; none leaves the
            // article as found.
            if (variations.size() == 1)
                chosen = variations.front();
            else if (variations.size() > 1) {
                chosen = m_questions.PickVariation(found.Articulo, variations);
                // Cancelling the picker drops the new line.
                if (!chosen) {
                    removeCurrentLine();
                    cEntrada.clear();
                    return;
                }
            }
            if (chosen) {
                // An empty variation barcode keeps the barcode the lookup found.
                if (!chosen->CBarras.empty())
                    found.CBarras = chosen->CBarras;
                found.Nombre = chosen->Nombre;
                found.Stock = chosen->Stock;
                found.Precio = chosen->Precio;
                found.Variacion = chosen->Variacion;
            }
        }
    }

    line = current();
    // An equal line other than the current one absorbs the scan. Removing the new line shifts
    // later lines down: with nIndex 5, an equal line at 7 becomes 6, one at 2 stays 2.
    if (const int i = m_lineIndex.First(aData, found.CBarras, found.Articulo, found.Variacion, nIndex); i >= 0) {
        LineaEntrada merged = aData[size_t(i)];
        merged.Cantidad += line->Cantidad;
        merged.Importe = roundCents(merged.Cantidad * merged.Precio);
        const int equal = i < nIndex ? i : i - 1;
        // The scan counts only once saved: on a failure the new line goes and the equal
        // line keeps the quantity the database holds.
        removeLine(nIndex);
        nIndex = equal;
        m_store.Redraw();
        saveInto(*current(), std::move(merged));
        m_store.LineasCardChange();
        m_store.CalculaTotales();
        return;
    }

    // Unknown codes also reach here and fill the line with the "?" article and name.
    line->Articulo = found.Articulo;
    line->CBarras = found.CBarras;
    line->Nombre = found.Nombre;
    line->Stock = wholeWhenIntegral(found.Stock);
    line->Precio = found.Precio;
    line->Importe = roundCents(line->Cantidad * found.Precio);
    line->Variacion = found.Variacion;
    line->Baja = found.Baja;
    m_lineIndex.Add(aData, nIndex);
    m_store.LineasCardChange();
    // A failed first save leaves the line unsaved until a later key saves it.
    const bool unsavedBefore = m_maybeUnsaved;
    // If SaveLinea raises, the restore below is skipped, so the flag stays set and the next
    // confirm retries this line; on success the previous value returns.
    m_maybeUnsaved = true;
    m_store.SaveLinea(*line);
    m_maybeUnsaved = unsavedBefore;
    m_store.CalculaTotales();
}

void TCaptureKeypad::PrecioClick()
{
    // Only from idle with a current line.
    if (nState != stIDLE || !current())
        return;
    cEntrada = priceEditText(current()->Precio);
    nState = stPRICE;
    lErase = true;
    m_store.ShowPriceEdit(cEntrada);
}

bool TCaptureKeypad::DropUnconfirmedInput()
{
    if (nState == stIDLE)
        return false;
    // Opened and left as it was ("Cant." tapped, nothing typed) drops nothing a person typed.
    const bool typed = nState == stCODE || !lErase;
    if (nState == stQUANTITY) {
        if (LineaEntrada *line = current())
            line->Cantidad = nOldValue;
    } else if (nState == stPRICE) {
        m_store.EndPriceEdit();
    } else {
        removeCurrentLine();
        m_asRead.clear();
        m_unstorable = false;
    }
    cEntrada.clear();
    lErase = true;
    nState = stIDLE;
    m_store.LineasCardChange();
    m_store.Redraw();
    if (typed)
        m_sounds.Play(notFoundSound);
    return typed;
}

void TCaptureKeypad::SavePrecio(std::optional<double> price)
{
    m_store.EndPriceEdit();
    LineaEntrada *line = current();
    if (!line)
        return;
    LineaEntrada changed = *line;
    // Without a price the line keeps its own and only its amount is recomputed: 3 at 1.99 gives
    // 5.97.
    if (price)
        changed.Precio = *price;
    changed.Importe = roundCents(changed.Cantidad * changed.Precio);
    saveInto(*line, std::move(changed));
    m_store.LineasCardChange();
    m_store.CalculaTotales();
}

void TCaptureKeypad::removeCurrentLine()
{
    if (current())
        removeLine(nIndex);
    // Keeps the current index in range: removing index 2 of 3 lines leaves 1 as current; removing
    // the last line leaves -1.
    clampIndex();
}

void TCaptureKeypad::removeLine(int index)
{
    aData.erase(aData.begin() + index);
    // Keeps the merge index and the form in step with the list after the removal.
    m_lineIndex.Removed(index, aData.size());
    m_store.LineRemoved(index);
}

void TCaptureKeypad::clampIndex()
{
    nIndex = std::min(nIndex, int(aData.size()) - 1);
}
