/*
 * Animates a window's geometry between its current rectangle and an offset one, and blocks in a
 * nested event loop until the animation ends or the window is destroyed. ANIMATEWINDOW gets the
 * offset rectangle from offsetGeometry, using the direction or centre bits, and passes both
 * rectangles to play. Hiding runs outward from the current geometry, then hides the window and
 * restores its geometry. Showing first places the window at the offset, shows it, and then runs
 * back to the saved geometry.
 */
#include "touch/WindowAnimation.h"

#include "common/DeferredInput.h"
#include "touch/AnimationFlags.h"

#include <QEventLoop>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

// The rectangle the window starts from (showing) or ends at (hiding).
QRect offsetGeometry(const QRect &geometry, int flags, bool hiding)
{
    // The centre bit wins over any direction bits and gives a 1x1 rectangle, so the window grows
    // from, or shrinks to, a point.
    if (flags & awCENTER) {
        const QPoint centre = geometry.center();
        return QRect(centre, QSize(1, 1));
    }
    // The direction bits give the motion; showing starts one window size against it,
    // hiding ends one window size along it.
    int dx = 0, dy = 0;
    if (flags & awHOR_POSITIVE)
        dx += geometry.width();
    if (flags & awHOR_NEGATIVE)
        dx -= geometry.width();
    if (flags & awVER_POSITIVE)
        dy += geometry.height();
    if (flags & awVER_NEGATIVE)
        dy -= geometry.height();
    // Example: for a 300x200 window at (100,50) with awHOR_POSITIVE, showing starts at (-200,50)
    // and hiding ends at (400,50). Opposite bits cancel, so with both horizontal bits dx stays 0.
    return hiding ? geometry.translated(dx, dy) : geometry.translated(-dx, -dy);
}

bool play(QWidget *window, const QRect &from, const QRect &to, int msec)
{
    // Events handled in the nested loop may delete the window, so the guard lets the caller know
    // not to touch it afterwards.
    QPointer<QWidget> guard(window);
    QPropertyAnimation animation(window, "geometry");
    // The duration is at least 1 ms, so a zero or negative msec still ends through finished.
    animation.setDuration(msec > 0 ? msec : 1);
    animation.setStartValue(from);
    animation.setEndValue(to);
    QEventLoop loop;
    QObject::connect(&animation, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    // If the window is destroyed, the loop quits rather than waiting on an animation whose target
    // is gone.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    animation.start();
    const DeferredInput deferred;
    // User input is held back while the loop runs, but the timer and paint events that drive the
    // animation still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !guard.isNull();
}

} // namespace

bool ANIMATEWINDOW(QWidget *window, int msec, int flags)
{
    if (!window)
        return false;
    const int direction = flags & (awHOR_POSITIVE | awHOR_NEGATIVE | awVER_POSITIVE | awVER_NEGATIVE | awCENTER);
    const QRect geometry = window->geometry();
    if (flags & awHIDE) {
        // An invisible window, or one with no direction bits, is hidden without animating and
        // still answers true.
        if (direction != 0 && window->isVisible()) {
            if (!play(window, geometry, offsetGeometry(geometry, flags, true), msec))
                return false;
        }
        window->hide();
        // The geometry is restored after hiding so the next show starts from the original place.
        window->setGeometry(geometry);
        return true;
    }
    if (direction == 0)
        return false;
    // WA_ShowWithoutActivating is set only for this show and is then put back to its earlier
    // value.
    const bool hadNoActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);
    if (!(flags & awACTIVATE))
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setGeometry(offsetGeometry(geometry, flags, false));
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, hadNoActivate);
    if (flags & awACTIVATE) {
        window->raise();
        window->activateWindow();
    }
    // The animation starts from the geometry the window actually took, not from the computed
    // offset rectangle.
    if (!play(window, window->geometry(), geometry, msec))
        return false;
    window->setGeometry(geometry);
    return true;
}
