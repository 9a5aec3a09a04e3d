#pragma once
// The box about refused scans: a heading (how many codes, and why when they share a cause),
// the list of every code (grouped by cause when there are several), which scrolls, and its
// "Aceptar". At the end of a send its heading starts with the send's outcome, and with no code
// refused that heading is all it shows. It stays above the waits, lists and questions that open
// after it, and it lives until a person answers it: its opener is the main window, never a box
// that may close first.
#include "scanner/keys/RefusalNotice.h"
#include "touch/TMetroMsg.h"

class QListWidget;

class RefusalBox : public TMetroMsg
{
public:
    explicit RefusalBox(QWidget *parentForm);

    QListWidget *oCodigos = nullptr;

    // Shows the text (the box grows with it, up to the monitor, and its list then scrolls to
    // the newest code).
    void tell(const RefusalNoticeText &text);
    RefusalNoticeText told() const { return m_told; }

    bool Show(int mode) override;
    using TMetroMsg::Show;

private:
    void layOut();

    RefusalNoticeText m_told;
    bool m_placed = false;  // shown once: its size follows its text from then on
};
