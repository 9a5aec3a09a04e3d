#pragma once
// The keyboard window docked along the bottom of the monitor. It never takes the focus, so
// its keys type into the field of the form that opened it; Esc closes it, Enter moves that
// form's focus to its next control. It refuses every close but a forced one, and deletes
// itself when closed: the opener holds it in a QPointer, which clears then.
#include "forms/TForm.h"

class TKeyboard;

class TKB : public TForm
{
public:
    explicit TKB(QWidget *openerForm);

    TKeyboard *oKeyboard1 = nullptr;
    int nSlide = 8;
    int nSlideTime = 160;

    // Slides in from the bottom when effects are on; mode bit 4 shows it without activating.
    bool Show(int mode);
    void Show() override { Show(0); }
    void FormInitialize();
    Value Keyboard1KeyClick(int key, std::string &character, int &keyCode);

private:
    void CreateForm();
    QPointer<QWidget> m_opener;
};
