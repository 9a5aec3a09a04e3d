/*
 * Answers whether the window or any widget inside it has key presses or releases waiting, by
 * putting an application-wide filter in place while the pending events are delivered. The filter
 * catches these keys and stops them. With remove the caught keys are dropped along with the
 * catcher. Without remove they are posted back to their widgets in the order caught, so they stay
 * pending.
 */
#include "forms/PeekMessage.h"

#include "common/DeferredInput.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Catches the key events of one window while the pending events are delivered.
class KeyCatcher : public QObject
{
public:
    explicit KeyCatcher(QWidget *window) : m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The event belongs to its sender and ends after delivery, so a clone is kept; the
        // unique_ptr owns it until it is posted back or destroyed with the catcher.
        caught.push_back({widget, std::unique_ptr<QKeyEvent>(key->clone())});
        return true;
    }

    std::vector<std::pair<QWidget *, std::unique_ptr<QKeyEvent>>> caught;

private:
    QWidget *m_window;
};

}  // namespace

bool PEEKMESSAGE(QWidget *window, bool remove)
{
    if (!window)
        return false;
    KeyCatcher catcher(window);
    qApp->installEventFilter(&catcher);
    // Posted events are sent first so key events already queued in the program pass through the
    // filter.
    QApplication::sendPostedEvents();
    {
        const DeferredInput deferred;
        // This first pass leaves out user input and runs while DeferredInput is held; the second
        // pass below has no exclusions, so keys still waiting in the window system reach the
        // filter too.
        QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::processEvents();
    qApp->removeEventFilter(&catcher);
    const bool found = !catcher.caught.empty();
    if (!remove)
        for (auto &[widget, key] : catcher.caught)
            QApplication::postEvent(widget, key.release());
    return found;
}
