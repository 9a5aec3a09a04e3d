#include "touch/TouchStack.h"

#include "touch/TouchBackdrop.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <algorithm>

namespace {

struct Entry
{
    QPointer<QWidget> form;
    QPointer<QWidget> backdrop;
    bool activates;
    bool keptOnTop;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> list;
    return list;
}

void dropGone()
{
    auto &list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry &entry) {
                   return !entry.form || !entry.form->isVisible();
               }),
               list.end());
}

// The form whose close is under way: still visible while the others are put in order.
QPointer<QWidget> &leaving()
{
    static QPointer<QWidget> form;
    return form;
}

bool inStack(const QWidget *window)
{
    if (window && window == leaving())
        return true;
    for (const Entry &entry : entries())
        if (entry.form == window || entry.backdrop == window)
            return true;
    return false;
}

// Visible top-level windows that the form owns and that are not touch forms themselves.
void raiseOwnedWindows(QWidget *form)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != form && window->parentWidget() == form && window->isVisible() && !inStack(window))
            window->raise();
    }
}

// Without a window manager nobody hands the keyboard on when a window of the program goes
// (a build log, a desktop form): the newest open touch form takes it, so a scanner's keys
// never fall to whatever lies under the pointer.
class KeyboardKeeper : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && !inStack(window) && !(window->windowType() == Qt::Popup) &&
                !(window->windowType() == Qt::ToolTip))
                QTimer::singleShot(50, this, [] {
                    QWidget *active = QApplication::activeWindow();
                    if (QApplication::activePopupWidget() || (active && active->isVisible() && !inStack(active)))
                        return;
                    for (auto entry = entries().rbegin(); entry != entries().rend(); ++entry)
                        if (entry->form && entry->form->isVisible() && entry->activates) {
                            // Already in front: asking again would only undo an activation
                            // that is on its way (a window the program has just shown).
                            if (entry->form != active)
                                entry->form->activateWindow();
                            return;
                        }
                });
        }
        return false;
    }
};

void keepTheKeyboard()
{
    static KeyboardKeeper *keeper = nullptr;
    if (keeper)
        return;
    keeper = new KeyboardKeeper;
    keeper->setParent(qApp);
    qApp->installEventFilter(keeper);
}

// Each backdrop shows, dimmed, the program's windows below it as they are now, not as they
// were when it was shown: a side menu that has closed since does not linger in it.
void repaintBackdrops()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QPixmap below;
    QPainter painter;
    auto paintWindow = [&](QWidget *window, const QPoint &origin) {
        if (window && window->isVisible())
            painter.drawPixmap(window->geometry().topLeft() - origin, window->grab());
    };
    QPoint origin;
    for (const Entry &entry : entries()) {
        auto *backdrop = qobject_cast<TouchBackdrop *>(entry.backdrop.data());
        if (backdrop && backdrop->isVisible()) {
            if (below.isNull()) {
                origin = backdrop->geometry().topLeft();
                below = QPixmap(backdrop->size());
                below.fill(Qt::black);
                painter.begin(&below);
            }
            painter.end();
            backdrop->setSnapshot(below.copy());
            painter.begin(&below);
            paintWindow(backdrop, origin);
        }
        if (below.isNull())
            continue;
        paintWindow(entry.form, origin);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != entry.form && window->parentWidget() == entry.form && window->isVisible() && !inStack(window))
                paintWindow(window, origin);
    }
    if (painter.isActive())
        painter.end();
}

} // namespace

namespace TouchStack {

void push(QWidget *form, QWidget *backdrop, bool activates, bool keptOnTop)
{
    keepTheKeyboard();
    auto &list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [form](const Entry &entry) { return entry.form == form; }),
               list.end());
    // The list stays in stacking order: a form goes above every other of its layer.
    const auto place = keptOnTop ? list.end() : std::find_if(list.begin(), list.end(), [](const Entry &entry) {
        return entry.keptOnTop;
    });
    list.insert(place, {form, backdrop, activates, keptOnTop});
    restack();
}

void remove(QWidget *form)
{
    auto &list = entries();
    const auto gone =
        std::remove_if(list.begin(), list.end(), [form](const Entry &entry) { return entry.form == form; });
    if (gone == list.end())
        return;
    list.erase(gone, list.end());
    leaving() = form;
    restack();
    leaving() = nullptr;
}

void restack()
{
    dropGone();
    QWidget *activate = nullptr;
    for (const Entry &entry : entries()) {
        if (entry.backdrop && entry.backdrop->isVisible())
            entry.backdrop->raise();
        entry.form->raise();
        raiseOwnedWindows(entry.form);
        if (entry.activates)
            activate = entry.form;
    }
    repaintBackdrops();
    if (activate && QApplication::activeWindow() != activate)
        activate->activateWindow();
}

std::vector<QWidget *> forms()
{
    dropGone();
    std::vector<QWidget *> result;
    for (const Entry &entry : entries())
        result.push_back(entry.form);
    return result;
}

bool keptOnTopOpen()
{
    dropGone();
    return std::any_of(entries().begin(), entries().end(), [](const Entry &entry) { return entry.keptOnTop; });
}

QWidget *top()
{
    dropGone();
    return entries().empty() ? nullptr : entries().back().form.data();
}

} // namespace TouchStack
