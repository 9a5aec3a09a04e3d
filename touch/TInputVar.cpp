/*
 * Builds the one-text input form: a label and an edit in a strip along the top and a keyboard
 * filling the rest, placed by inputFormGeometry on the form's monitor. INPUTVAR fills the form,
 * shows it, waits until it is gone and takes the accepted text through OnAccept. The keyboard's
 * click handler is the only way out: Esc closes and Enter reports the text and then closes. Both
 * use a forced close, since OnClose refuses any other.
 */
#include "touch/TInputVar.h"

#include "common/Ansi.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TBevel.h"
#include "kit/TLabel.h"
#include "kit/TextAlign.h"
#include "kit/XEdit.h"
#include "touch/Monitor.h"
#include "touch/TKeyboard.h"
#include "touch/TouchGeometry.h"
#include "touch/TouchScreen.h"

#include <memory>
#include <optional>

TInputVar::TInputVar(QWidget *parentForm) : TMetroForm(parentForm)
{
    CreateForm();
}

void TInputVar::CreateForm()
{
    cClassName = "TInputVar";
    nSlide = 8;
    nSlideTime = 160;
    nClientWidth = 800;
    nClientHeight = 300;
    setCaption("Form2");
    setFont(makeFont("MS Sans Serif", 8));
    Create();

    oBevel1 = new TBevel(client());
    setBounds(oBevel1, 0, 8, 800, 48);
    oBevel1->setBorderStyle(TBevel::bvNONE);
    setAlign(oBevel1, alTOP, QMargins(0, 8, 0, 0));

    oName = new TLabel(oBevel1);
    setBounds(oName, 20, 0, 49, 48);
    oName->setFont(makeFont("Arial", 14));
    oName->setAlignment(taLEFT | taVCENTER);
    oName->setAutoSize(true);
    setAlign(oName, alLEFT, QMargins(20, 0, 20, 0));

    oValue = new XEdit(oBevel1);
    setBounds(oValue, 89, 8, 691, 32);
    oValue->setFont(makeFont("Arial", 14, 700));
    oValue->SetValue(Value(""));
    setAlign(oValue, alCLIENT, QMargins(0, 8, 20, 8));

    oKeyboard1 = new TKeyboard(client());
    oKeyboard1->setObjectName("Keyboard1");
    setBounds(oKeyboard1, 0, 56, 800, 244);
    setAlign(oKeyboard1, alCLIENT);
    oKeyboard1->setFont(makeFont("Arial Rounded MT Bold", 16));
    oKeyboard1->SetFontShortcut(shortcutFont());
    // The handler's Value answer decides the stroke, as strokeAfterHandler says: 0 sends nothing,
    // while an empty Value lets the key type as usual.
    oKeyboard1->OnKeyClick = [this](XKeyboard *, int key, std::string &character, int &keyCode) {
        return Keyboard1KeyClick(key, character, keyCode);
    };

    // Returning false refuses every ordinary close; Keyboard1KeyClick ends the form with
    // Close(true).
    OnClose = [](TForm *) { return false; };
    OnInitialize = [this](TForm *) { FormInitialize(); };
}

void TInputVar::FormInitialize()
{
    const QRect monitor = monitorRect(this);
    // The monitor's own size goes through the same path as a display change.
    WMDisplayChange(monitor.width(), monitor.height());
}

void TInputVar::WMDisplayChange(int width, int height)
{
    const QRect monitor = monitorRect(this);
    // inputFormGeometry's rectangle is moved by the monitor's top-left, so a form on a second
    // monitor lands on that monitor.
    setGeometry(inputFormGeometry(width, height).translated(monitor.topLeft()));
    update();
}

Value TInputVar::Keyboard1KeyClick(int, std::string &, int &keyCode)
{
    if (keyCode == 27) {
        Close(true);
        return Value(0);
    }
    if (keyCode == 13) {
        // The result is set and OnAccept is told before Close, while the form and its edit still
        // exist.
        nModalResult = 1;
        if (OnAccept)
            OnAccept(fromQt(oValue->text()));
        Close(true);
        return Value(0);
    }
    return Value();
}

bool INPUTVAR(QWidget *parentForm, const std::string &label, std::string &value, int latches)
{
    QPointer<TInputVar> form = new TInputVar(parentForm);
    form->oName->setCaption(label);
    form->oValue->setText(toQt(value));
    form->oValue->deselect();
    // Shift is 1 and Alt is 2, so 3 starts with both latched.
    form->oKeyboard1->nShift = latches;
    // Keys highlight under the pointer only when no touch screen is found.
    form->oKeyboard1->lHotTrack = !hasTouchScreen();
    form->backdrop()->OnClick = nullptr;
    // The form deletes itself once closed: take the answer as it is given.
    auto accepted = std::make_shared<std::optional<std::string>>();
    form->OnAccept = [accepted](const std::string &text) { *accepted = text; };
    form->Show(0);
    form->oValue->setFocus();
    waitForWindow(form.data());
    // Esc never calls OnAccept, so accepted stays empty and value is left untouched.
    if (!*accepted)
        return false;
    value = **accepted;
    return true;
}
