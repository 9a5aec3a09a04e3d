#pragma once
// The program's masked edit: named pictures, a permitted date range, a click that only
// focuses date fields, a keypad-only picture function, scanner detection, and a pane colour
// of its own while it has the focus.
//
// Scanner detection (lScanner set): the typing time of the value is measured from the first
// keystroke (or one into an empty field); when the whole value arrived faster than 30 ms per
// character it came from a barcode scanner (lFromScanner). With lScanner true the characters
// that a scanner with an English layout types on a Spanish keyboard are put back: "'" is
// "-", "¿" is "+" and "-" is "/".
//
// Picture function "C" (keypad) admits only the 15 characters "0123456789+-*/.".
#include "forms/TEdit.h"
#include "kit/Colour.h"

#include <cstdint>
#include <functional>
#include <optional>

class TMaskEdit : public TEdit
{
public:
    explicit TMaskEdit(QWidget *parent);

    // Pane colour while the field has the focus (-1: unchanged); a read-only field keeps its own.
    int nClrFocus = rgbColour(255, 255, 192);

    std::optional<bool> lScanner;  // unset: no detection
    bool lFromScanner = false;
    int64_t nTicks = 0;

    // The permitted date range as YYYYMMDD texts; empty: no limit.
    static std::string cDateFrom;
    static std::string cDateTo;
    // The system tick count in milliseconds; replaceable for tests.
    static std::function<int64_t()> tickCount;

    Value SetValue(const Value &value) override;
    void SetPicture(const std::string &picture) override;
    bool Valid() override;

protected:
    void showRestingPane(int colour) override;
    void focusOutEvent(QFocusEvent *event) override;
    void GotFocus() override;
    bool WMChar(char ch) override;
    bool WMLButtonDown() override;

private:
    bool dateOutOfRange(const Value &value) const;

    bool m_focusPainted = false;
    int m_restingPane = -1;  // the pane to show again when the focus goes
};
