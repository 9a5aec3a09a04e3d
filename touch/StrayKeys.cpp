#include "touch/StrayKeys.h"

#include "touch/TouchStack.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

bool isShownWindow(const QWindow *window)
{
    return window && window->handle() && window->isVisible() && window->type() != Qt::ToolTip;
}

// The native id of the window, or 0 when it has none (asking winId() would create one).
xcb_window_t nativeId(const QWindow *window)
{
    return window && window->handle() ? xcb_window_t(window->winId()) : 0;
}

QWindow *windowWithId(xcb_window_t id)
{
    for (QWindow *window : QGuiApplication::allWindows())
        if (nativeId(window) == id)
            return window;
    return nullptr;
}

QWindow *windowOf(const QWidget *widget)
{
    return widget ? widget->window()->windowHandle() : nullptr;
}

class Redirect : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & ~0x80;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // Press and release share one layout; Qt reads the event's window after this filter.
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (StrayKeys::takesKeys(windowWithId(key->event)))
            return false;
        if (const xcb_window_t holder = nativeId(StrayKeys::keyboardHolder()))
            key->event = holder;
        return false;
    }
};

} // namespace

namespace StrayKeys {

void install()
{
    static Redirect *redirect = nullptr;
    if (redirect || !qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    redirect = new Redirect;
    qApp->installNativeEventFilter(redirect);
}

QWindow *keyboardHolder()
{
    if (QWindow *modal = QGuiApplication::modalWindow(); isShownWindow(modal))
        return modal;
    if (QWindow *focus = QGuiApplication::focusWindow(); isShownWindow(focus))
        return focus;
    if (QWindow *top = windowOf(TouchStack::top()); isShownWindow(top))
        return top;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QWindow *window = windowOf(widget);
        if (isShownWindow(window) && widget->windowType() != Qt::Popup &&
            !(widget->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            return window;
    }
    return nullptr;
}

bool takesKeys(const QWindow *window)
{
    if (!isShownWindow(window))
        return false;
    // As Qt blocks them: behind a modal window only the modal window itself, the windows it
    // owns and pop-ups take keys.
    const QWindow *modal = QGuiApplication::modalWindow();
    return !modal || window->type() == Qt::Popup || modal->isAncestorOf(window, QWindow::IncludeTransients) ||
           modal == window;
}

} // namespace StrayKeys
