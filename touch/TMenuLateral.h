#pragma once
// The side menu: slides in from the left over the full monitor height, with the banner,
// "Recolector de datos", the version line and large buttons stacked from the bottom above
// the close button.
#include "touch/KeyUse.h"
#include "touch/TMetroForm.h"

#include <QPointer>
#include <string>

class TBevel;
class TButtonEx;
class TLabel;

class TMenuLateral : public TMetroForm, public KeyUse
{
public:
    explicit TMenuLateral(QWidget *parentForm = nullptr);

    TLabel *oLabel1 = nullptr;
    TBevel *oBevel1 = nullptr;
    TButtonEx *oBtnSalir = nullptr;
    TLabel *oLabel2 = nullptr;
    QPointer<QWidget> oFormFocus; // the form opened from the menu

    // A button above those added before; with a class name of a registered touch form, its
    // click opens that form. Callers may replace its OnClick.
    TButtonEx *AddButton(const std::string &text, const std::string &picture, const std::string &className = {},
                         int extraBottomMargin = 0);
    void ButtonClick(TButtonEx *button);
    // Closes the menu and then the form that opened it.
    void BtnSalirClick();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Esc and End (its "Cerrar" or "Salir"): the only keys it answers; a person's other keys
    // are refused aloud by whoever hands them on, never dropped here unheard.
    bool usesKey(int vk) const override;
    void FormInitialize();
    void WMDisplayChange(int width, int height);

protected:
    bool WMClose() override;

private:
    void CreateForm();
};
