#pragma once
// The program's edit: a required field is painted pink while it is empty.
#include "kit/XEdit.h"

class TEdit : public XEdit
{
public:
    explicit TEdit(QWidget *parent);

    // Colours of a read-only edit (SetReadOnly).
    int nClrReadOnlyPane = 0xF8F8F8;  // RGB(248,248,248)
    int nClrReadOnlyText = 0x404040;  // RGB(64,64,64)
    // A read-only edit shows its value in the read-only colours and is never painted as required.
    bool lReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool on);

    bool lRequired() const { return m_required; }
    void setRequired(bool on);
    // Paints the pane RGB(255,200,200) while a required value is empty, otherwise the
    // system window colour; answers lRequired.
    bool CheckRequired();

    Value SetValue(const Value &value) override;

protected:
    // Where CheckRequired puts its pane colour; a subclass that paints the pane while the
    // field has the focus keeps it for later.
    virtual void showRestingPane(int colour) { setPaneColour(colour); }

    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_required = false;
};
