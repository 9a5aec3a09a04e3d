#include "touch/TMetroForm.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "touch/ActivationKeeper.h"
#include "touch/AnimationFlags.h"
#include "touch/Monitor.h"
#include "touch/TouchEffects.h"
#include "touch/TouchGeometry.h"
#include "touch/TouchStack.h"
#include "touch/WindowAnimation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

namespace {

const QEvent::Type kitMessageType = QEvent::Type(QEvent::registerEventType());

class KitMessageEvent : public QEvent
{
public:
    explicit KitMessageEvent(int code) : QEvent(kitMessageType), code(code) {}
    int code;
};

std::optional<bool> &debugKeysOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

TMetroForm::TMetroForm(QWidget *parentForm) : TForm(parentForm), oParentForm(parentForm)
{
    nBorderStyle = bsNONE;
    lMaxButton = false;
    lMinButton = false;
    m_backdrop = new TouchBackdrop(parentForm, toQColor(nClrOpacity), nOpacity);
    m_backdrop->OnClick = [this] { Close(); };
    oFormFondo = m_backdrop.data();
}

TMetroForm::~TMetroForm()
{
    TouchStack::remove(this);
    if (m_backdrop)
        delete m_backdrop.data();
}

void TMetroForm::SetStyle(int style)
{
    m_style = style;
    SETSTYLE(this, style);
}

bool TMetroForm::Show(int mode)
{
    const bool activates = !(mode & showNoActivateBit);
    // Under a notice kept on top the keyboard stays with the notice until it is answered.
    const bool underNotice = !lKeptOnTop && TouchStack::keptOnTopOpen();
    if (underNotice)
        mode |= showNoActivateBit;
    const int flags = showAnimationFlags(nSlide, mode, effectsEnabled());
    createAndInitialize();
    if (lCentered)
        move(centredIn(monitorClientRect(this), size()));
    CaptureBackground();
    if (m_backdrop) {
        m_backdrop->setColour(toQColor(nClrOpacity), nOpacity);
        m_backdrop->coverMonitor(this);
        m_backdrop->showBehind();
    }
    ActivationKeeper keeper;
    bool shown = false;
    if (flags != 0) {
        // OnShow comes with the show event.
        shown = ANIMATEWINDOW(this, nSlideTime, flags);
    }
    if (!shown && (mode & showNoActivateBit)) {
        // The plain show without taking the focus from where it is.
        const bool hadNoActivate = testAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        QWidget::show();
        setAttribute(Qt::WA_ShowWithoutActivating, hadNoActivate);
    } else if (!shown) {
        TForm::Show();
    }
    setProperty(XApplication::opensNoWindows, lKeptOnTop);
    TouchStack::push(this, m_backdrop.data(), activates, lKeptOnTop);
    // Under a notice the keyboard goes back to the notice, not to the window active before:
    // that may be an older one, whose activation the notice's own was on its way to replace.
    if (underNotice)
        keeper.restoreTo(TouchStack::top());
    else if (mode & showNoActivateBit)
        keeper.restore();
    update();
    return true;
}

bool TMetroForm::Close(bool force, bool animate)
{
    const int flags = closeAnimationFlags(nSlide, effectsEnabled(), animate);
    const QRect geometryBefore = geometry();
    const bool wasVisible = isVisible();
    if (flags != 0 && wasVisible)
        ANIMATEWINDOW(this, nSlideTime, flags);
    if (TForm::Close(force))
        return true;
    // A refused close leaves the form as it was.
    if (wasVisible && !isVisible()) {
        setGeometry(geometryBefore);
        show();
    }
    return false;
}

bool TMetroForm::WMClose()
{
    const bool closing = TForm::WMClose();
    if (!closing)
        return false;
    if (m_backdrop)
        m_backdrop->hide();
    // The open touch forms keep their order, so forms opened after this one stay above
    // its opener; an opener that is no touch form comes to the front itself.
    TouchStack::remove(this);
    auto *parentForm = dynamic_cast<TForm *>(oParentForm.data());
    const std::vector<QWidget *> open = TouchStack::forms();
    if (parentForm && std::find(open.begin(), open.end(), parentForm) == open.end()) {
        parentForm->raise();
        parentForm->activateWindow();
    }
    return true;
}

void TMetroForm::CaptureBackground(int alpha, std::optional<QRect> area)
{
    const QRect bounds = area ? *area : geometry();
    QPixmap capture;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        capture = screen->grabWindow(0, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    if (capture.isNull() || capture.size() != bounds.size()) {
        capture = QPixmap(bounds.size().expandedTo(QSize(1, 1)));
        capture.fill(Qt::black);
    }
    QPainter painter(&capture);
    painter.fillRect(capture.rect(), QColor(0, 0, 0, alpha));
    painter.end();
    hBackground = capture;
}

bool TMetroForm::debugKeysEnabled()
{
    return debugKeysOverride().value_or(TForm::lIsDev());
}

void TMetroForm::setDebugKeys(std::optional<bool> enabled)
{
    debugKeysOverride() = enabled;
}

bool TMetroForm::WMKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == 123 && debugKeysEnabled()) {
        // Try the form in the other orientation of a 1024 x 600 touch screen.
        const QSize size = height() > width() ? QSize(1024, 600) : QSize(600, 1024);
        resize(size);
        move(centredIn(monitorClientRect(this), size));
        return true;
    }
    return TForm::WMKeyDown(key, modifiers);
}

void TMetroForm::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    if (event->size().width() == 0 && event->size().height() == 0)
        return;
    update();
    postKitMessage(kmRelayout);
}

void TMetroForm::postKitMessage(int code)
{
    QCoreApplication::postEvent(this, new KitMessageEvent(code));
}

void TMetroForm::customEvent(QEvent *event)
{
    if (event->type() == kitMessageType) {
        WMKitMessage(static_cast<KitMessageEvent *>(event)->code);
        return;
    }
    TForm::customEvent(event);
}

void TMetroForm::WMKitMessage(int code)
{
    // Let the resize settle (pending layout and geometry events), then lay out and repaint
    // once more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (code == kmRelayout) {
        postKitMessage(kmRelayoutDone);
        update();
        for (QWidget *child : findChildren<QWidget *>())
            child->update();
    }
}
