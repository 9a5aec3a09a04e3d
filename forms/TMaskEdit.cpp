/*
 * The masked edit adds four behaviours to TEdit. It turns named pictures into masks through
 * GETPICTURE, and it rejects dates outside the shared static range, both when a value is set and
 * when the field is validated. It swaps the pane colour while the field has the focus and puts it
 * back when the focus goes. It times keystrokes to tell scanner input from typing: WMChar stamps
 * nTicks at the first keystroke, GotFocus clears that stamp, and Valid compares the elapsed time
 * with the length of the value.
 */
#include "forms/TMaskEdit.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/UserMessages.h"
#include "forms/NamedPictures.h"

#include <QDeadlineTimer>
#include <chrono>
#include <cstdlib>

std::string TMaskEdit::cDateFrom;
std::string TMaskEdit::cDateTo;
// steady_clock is monotonic, so a change of the wall clock while a value is typed cannot distort
// the measured typing time.
std::function<int64_t()> TMaskEdit::tickCount = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
};

namespace {

// The single message shown by both SetValue and Valid when a date falls outside the permitted
// range.
const char *const dateRangeMessage = "La fecha está fuera del periodo de trabajo permitido."_ansi;
const std::string keypadCharacters = "0123456789+-*/.";

}  // namespace

TMaskEdit::TMaskEdit(QWidget *parent) : TEdit(parent) {}

// Non-date and empty date values are never out of range. DTOS gives equal-length digit texts like
// the limits, so comparing the texts as strings gives date order, and an empty limit is skipped.
bool TMaskEdit::dateOutOfRange(const Value &value) const
{
    if (!value.isDate() || value.date().isEmpty())
        return false;
    const std::string day = DTOS(value.date());
    return (!cDateFrom.empty() && day < cDateFrom) || (!cDateTo.empty() && day > cDateTo);
}

Value TMaskEdit::SetValue(const Value &value)
{
    TEdit::SetValue(value);
    // The check reads xValue() after the base set, so it sees the value as TEdit stored it, not
    // the raw argument.
    if (dateOutOfRange(xValue())) {
        // Calls the base SetValue and not this override, so the empty date is stored without a
        // second range check.
        TEdit::SetValue(Date());
        MSGSTOP(dateRangeMessage);
    }
    return xValue();
}

void TMaskEdit::SetPicture(const std::string &picture)
{
    TEdit::SetPicture(GETPICTURE(picture));
}

void TMaskEdit::GotFocus()
{
    // Clearing the stamp makes the next keystroke in WMChar start a new typing measurement.
    if (lScanner)
        nTicks = 0;
    // m_focusPainted stops a repeated GotFocus from saving the focus colour as the resting colour.
    // A read-only field and nClrFocus -1 keep their pane.
    if (nClrFocus >= 0 && !isReadOnly() && !m_focusPainted) {
        m_restingPane = nClrPane();
        setPaneColour(nClrFocus);
        m_focusPainted = true;
    }
    TEdit::GotFocus();
}

void TMaskEdit::showRestingPane(int colour)
{
    // While the focus colour is on screen, a new pane colour is only remembered. It is shown on
    // focus-out, so it does not cover the focus colour.
    if (m_focusPainted)
        m_restingPane = colour;
    else
        setPaneColour(colour);
}

void TMaskEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_focusPainted) {
        m_focusPainted = false;
        // Made read-only meanwhile: SetReadOnly has put its colours already.
        if (!isReadOnly())
            setPaneColour(m_restingPane);
    }
    TEdit::focusOutEvent(event);
}

bool TMaskEdit::Valid()
{
    if (lScanner) {
        const Value value = xValue();
        const int64_t length = int64_t(value.isText() ? value.text().size() : value.toString().size());
        // Scanner input is assumed when the whole value came in under 30 ms per character. For
        // example, a 10-character value gives a limit of 300 ms, so one that arrived in 200 ms
        // counts as scanned. llabs makes the difference positive whichever way the subtraction
        // falls.
        lFromScanner = std::llabs(tickCount() - nTicks) < length * 30;
        // The characters are corrected only when lScanner holds true, not merely when it is set,
        // and only for text values.
        if (lFromScanner && *lScanner && value.isText()) {
            std::string corrected = value.text();
            for (char &ch : corrected) {
                // Each character is tested once against the else-if chain. A "'" that becomes "-"
                // is therefore never turned further into "/".
                if (ch == '\'')
                    ch = '-';
                else if (ch == U'¿'_ansi)
                    ch = '+';
                else if (ch == '-')
                    ch = '/';
            }
            // The value is written back only when a character changed, through the base SetValue,
            // so no range check runs here.
            if (corrected != value.text())
                TEdit::SetValue(corrected);
        }
    }
    // The base validity is taken before CheckRequired runs. A date outside the range then
    // overrides it with false, whatever the base answered.
    const bool valid = TEdit::Valid();
    CheckRequired();
    if (dateOutOfRange(xValue())) {
        MSGSTOP(dateRangeMessage);
        return false;
    }
    return valid;
}

bool TMaskEdit::WMChar(char ch)
{
    // With the keypad function, the answer is only whether the character is one of the keypad
    // characters. The base handler and the scanner timing are skipped.
    if (pictureMask().hasFunction('C'))
        return keypadCharacters.find(ch) != std::string::npos;
    // Timing restarts when the field is empty, so a value typed again after clearing the field is
    // measured on its own.
    if (lScanner && (nTicks == 0 || isEmptyValue()))
        nTicks = tickCount();
    return TEdit::WMChar(ch);
}

bool TMaskEdit::WMLButtonDown()
{
    // A date field, or one that clears on the first key, is focused at its start.
    if (pictureMask().type() == 'D' || pictureMask().hasFunction('K'))
        return false;
    // All other fields get the base click handling. Date fields and clear-on-first-key fields
    // return false without it.
    return TEdit::WMLButtonDown();
}
