#pragma once
// The touch message box: a text over one or two large buttons ("Aceptar" with the corner
// label "Enter", "Cancelar" with "Esc"), on a dimmed backdrop that ignores clicks.
#include "touch/KeyUse.h"
#include "touch/TMetroForm.h"

#include <functional>

class TBevel;
class TButtonEx;
class TLabel;

class TMetroMsg : public TMetroForm, public KeyUse
{
public:
    explicit TMetroMsg(QWidget *parentForm = nullptr);

    TBevel *oBevel1 = nullptr;
    TButtonEx *oBtnOk = nullptr;
    TButtonEx *oBtnCancel = nullptr;
    TLabel *oTexto = nullptr;

    // Narrows a box wider than its monitor's work area and grows it downwards until its whole
    // text shows above the buttons (at most to the work area's height), then shows it.
    bool Show(int mode) override;
    using TMetroForm::Show;
    void SetStyle(int style) override;
    // Enter or the OK button's Cargo key clicks OK; Esc or the cancel button's Cargo key
    // clicks cancel. Hidden buttons are not clicked.
    bool FormKeyDown(int key);
    // The keys FormKeyDown answers with a button that can be pressed.
    bool usesKey(int vk) const override;
    void BtnOkClick();
    void BtnCancelClick();

    // Told the modal result (1 OK, 2 cancel) when a button closes the box.
    std::function<void(int)> OnAnswer;

private:
    void CreateForm();
    void fitToText(int availableHeight);
};
