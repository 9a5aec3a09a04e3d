/*
 * Builds the please-wait window and the handle that owns it. MSGNOWAIT creates and lays out the
 * form, shows it centred and then disables the other forms. The returned MsgNoWait holds the
 * window through a QPointer and closes it by force on Close, on move-assignment or on destruction.
 * WMClose accepts only that forced close, and it re-enables the remembered forms before the base
 * close runs.
 */
#include "forms/MsgNoWait.h"

#include "kit/Application.h"
#include "kit/Fonts.h"
#include "kit/Layout.h"
#include "kit/TLabel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TMsgNoWait::TMsgNoWait(QWidget *parent) : TForm(parent)
{
    cClassName = "TMsgNoWait";
}

void TMsgNoWait::CreateForm()
{
    setGeometry(303, 126, 614, 497);
    nClientWidth = 600;
    nClientHeight = 483;
    setCaption("Msg");
    setFont(makeFont("Segoe UI Semibold", 11, 400));
    nBorderStyle = bsSPLASH;
    lAutoScroll = false;
    lCloseButton = false;
    Create();
    oText = new TLabel(client());
    oText->setMultiLine(true);
    setBounds(oText, 24, 32, 550, 430);
}

void TMsgNoWait::centreOverParent()
{
    QRect around;
    // The parent's whole window frame is used only while the parent is visible; otherwise the
    // screen's available area is used.
    if (parentWidget() && parentWidget()->isVisible())
        around = parentWidget()->window()->frameGeometry();
    else if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    move(around.center() - QPoint(width() / 2, height() / 2));
}

void TMsgNoWait::fitText(const std::string &text)
{
    // If scaled(600) were 720 on a screen 640 wide, the client would become 640 wide and the label
    // 640 - scaled(50) wide.
    int clientWidth = scaled(600);
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        clientWidth = std::min(screen->geometry().width(), clientWidth);
    // The label gets its width first; auto-size then grows its height to fit the wrapped text and
    // is switched off again, so later resizes keep that height.
    oText->resize(clientWidth - scaled(50), oText->height());
    oText->setAutoSize(true);
    oText->setCaption(text);
    oText->setAutoSize(false);
    // The window is the label's height plus scaled(64).
    resize(clientWidth, oText->height() + scaled(64));
    oText->resize(clientWidth - scaled(50), oText->height());
}

std::string TMsgNoWait::SetText(const std::string &text)
{
    if (!oText)
        return {};
    fitText(text);
    centreOverParent();
    raise();
    repaint();
    return cText();
}

std::string TMsgNoWait::cText() const
{
    return oText ? oText->cCaption() : std::string();
}

void TMsgNoWait::DisableForms()
{
    for (QWidget *form : Application().aForms()) {
        // Skips itself, the background form and forms that are already disabled, so only forms
        // this window turned off are recorded.
        if (form == this || form == oFormFondo || !form->isEnabled())
            continue;
        form->setEnabled(false);
        aForms.emplace_back(form);
    }
    // Disabling the parent form disables its child windows, this one too.
    setEnabled(true);
}

bool TMsgNoWait::WMClose()
{
    // Only the caller's Close ends the window: the user's close (Alt+F4, the window
    // manager) does nothing.
    if (!isForcedClose())
        return false;
    // Forms are re-enabled in reverse order; a form destroyed meanwhile is null in its QPointer
    // and is skipped.
    for (auto form = aForms.rbegin(); form != aForms.rend(); ++form)
        if (*form)
            (*form)->setEnabled(true);
    aForms.clear();
    return TForm::WMClose();
}

void TMsgNoWait::keyPressEvent(QKeyEvent *event)
{
    // Every key press is accepted here and goes no further while the window shows.
    event->accept();
}

MsgNoWait &MsgNoWait::operator=(MsgNoWait &&other) noexcept
{
    if (this != &other) {
        // The window this handle already owns is closed before it takes the other's.
        Close();
        m_window = other.m_window;
        other.m_window = nullptr;
    }
    return *this;
}

void MsgNoWait::SetText(const std::string &text)
{
    if (m_window)
        m_window->SetText(text);
}

void MsgNoWait::Close()
{
    if (m_window) {
        TMsgNoWait *window = m_window;
        // Clearing the pointer first means a second Close, or the destructor, finds nothing to do.
        m_window = nullptr;
        window->Close(true);
    }
}

MsgNoWait MSGNOWAIT(const std::string &text, QWidget *parent)
{
    auto *window = new TMsgNoWait(parent);
    window->CreateForm();
    window->fitText(text);
    window->lCentered = true;
    window->Show();
    window->raise();
    window->repaint();
    // Disabling comes last, after the window has been shown and painted.
    window->DisableForms();
    return MsgNoWait(window);
}
