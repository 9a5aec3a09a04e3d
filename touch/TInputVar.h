#pragma once
// A touch form docked at the bottom of the screen that asks for one text: a label, an edit
// and a keyboard. Only Enter (accept) and Esc (cancel) end it.
#include "touch/TMetroForm.h"

#include <functional>
#include <string>

class TBevel;
class TKeyboard;
class TLabel;
class XEdit;

class TInputVar : public TMetroForm
{
public:
    explicit TInputVar(QWidget *parentForm = nullptr);

    TKeyboard *oKeyboard1 = nullptr;
    TBevel *oBevel1 = nullptr;
    TLabel *oName = nullptr;
    XEdit *oValue = nullptr;

    void FormInitialize();
    void WMDisplayChange(int width, int height);
    Value Keyboard1KeyClick(int key, std::string &character, int &keyCode);

    // Told the edit's text when Enter accepts the form, before it closes.
    std::function<void(const std::string &)> OnAccept;

private:
    void CreateForm();
};

// Asks for one text. The value is shown for editing and receives the edit's text when the
// user accepts with Enter (answer true); Esc leaves it unchanged (answer false). latches
// starts the keyboard with Shift (1) and/or Alt (2) latched.
bool INPUTVAR(QWidget *parentForm, const std::string &label, std::string &value, int latches = 0);
