#include "touch/TKB.h"

#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "touch/ActivationKeeper.h"
#include "touch/AnimationFlags.h"
#include "touch/Monitor.h"
#include "touch/TKeyboard.h"
#include "touch/TouchEffects.h"
#include "touch/TouchGeometry.h"
#include "touch/TouchScreen.h"
#include "touch/WindowAnimation.h"

#include <QApplication>

namespace {

// The next control in the form's tab order after the one with the focus.
void focusNextControl(QWidget *form)
{
    if (!form)
        return;
    QWidget *current = form->focusWidget();
    if (!current)
        current = QApplication::focusWidget();
    if (!current || current->window() != form->window())
        return;
    for (QWidget *next = current->nextInFocusChain(); next && next != current; next = next->nextInFocusChain()) {
        if (next->window() == form->window() && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() &&
            next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

TKB::TKB(QWidget *openerForm) : TForm(openerForm), m_opener(openerForm)
{
    CreateForm();
}

void TKB::CreateForm()
{
    cClassName = "TKB";
    nBorderStyle = bsNONE;
    lMaxButton = false;
    lMinButton = false;
    nClientWidth = 884;
    nClientHeight = 266;
    setCaption("Form2");
    setFont(makeFont("MS Sans Serif", 8));
    Create();
    // Typing goes to the opener's field: this window must never become the active one.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setFocusPolicy(Qt::NoFocus);

    oKeyboard1 = new TKeyboard(client());
    oKeyboard1->setObjectName("Keyboard1");
    setBounds(oKeyboard1, 0, 0, 884, 266);
    setAlign(oKeyboard1, alCLIENT);
    oKeyboard1->setFont(makeFont("Arial Rounded MT Bold", 16, 400));
    oKeyboard1->SetFontShortcut(shortcutFont());
    oKeyboard1->OnKeyClick = [this](XKeyboard *, int key, std::string &character, int &keyCode) {
        return Keyboard1KeyClick(key, character, keyCode);
    };

    OnClose = [](TForm *) { return false; };
    OnInitialize = [this](TForm *) { FormInitialize(); };
}

void TKB::FormInitialize()
{
    setGeometry(dockedKeyboardGeometry(monitorRect(m_opener ? m_opener.data() : this)));
    oKeyboard1->lHotTrack = !hasTouchScreen();
}

bool TKB::Show(int mode)
{
    createAndInitialize();
    if (lCentered)
        move(centredIn(monitorClientRect(this), size()));
    const int flags = showAnimationFlags(nSlide, mode, effectsEnabled());
    ActivationKeeper keeper;
    // OnShow comes with the show event. The animation runs the event loop, in which the
    // opener may close this window for good.
    QPointer<TKB> self(this);
    const bool shown = flags != 0 && ANIMATEWINDOW(this, nSlideTime, flags);
    if (!self)
        return false;
    if (!shown)
        QWidget::show();
    // The keyboard window never takes the activation, whatever the mode.
    keeper.restore();
    raise();
    update();
    return true;
}

Value TKB::Keyboard1KeyClick(int, std::string &, int &keyCode)
{
    if (keyCode == 27) {
        Close(true);
        return Value(0);
    }
    if (keyCode == 13) {
        focusNextControl(m_opener);
        return Value(0);
    }
    return Value();
}
