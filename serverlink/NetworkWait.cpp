#include "serverlink/NetworkWait.h"

#include "common/DeferredInput.h"
#include "common/AnsiLiteral.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

NetworkWaitFactory &installedFactory()
{
    static NetworkWaitFactory factory;
    return factory;
}

// Set when the user gives a wait up, until the program is back in its event loop: the rest of
// that same action (a download after the connection, the test after the download) goes on
// offline at once instead of asking again.
bool &givenUp()
{
    static bool flag = false;
    return flag;
}

struct Span
{
    int depth = 0;
    std::unique_ptr<NetworkWait> window;  // opened by one of its requests, kept to its end
};

Span &span()
{
    static Span current;
    return current;
}

} // namespace

NetworkWaitSpan::NetworkWaitSpan()
{
    ++span().depth;
}

NetworkWaitSpan::~NetworkWaitSpan()
{
    Span &current = span();
    if (--current.depth == 0)
        current.window.reset();
}

NetworkWaitFactory setNetworkWaitFactory(NetworkWaitFactory factory)
{
    NetworkWaitFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

std::string networkWaitText(const std::string &host)
{
    return "Esperando la respuesta del servidor "_ansi + host +
           "...\nSi cancela, se seguirá trabajando sin conexión con los datos de este equipo."_ansi;
}

bool waitOnNetwork(const std::function<bool()> &done, const std::string &host)
{
    if (done())
        return true;
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        // A helper thread has no windows: it waits silently, its owner decides when to stop.
        QEventLoop loop;
        QTimer tick;
        tick.start(50);
        while (!done())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return true;
    }
    if (givenUp())
        return false;
    QEventLoop loop;
    // Something wakes the loop at least this often, so the wait can look at the clock and at
    // its window between network events.
    QTimer tick;
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<NetworkWait> ownWindow;
    // A span's window that an earlier request opened is this wait's at once.
    NetworkWait *window = span().window.get();
    // Until the wait window shows, the user's input stays queued; then it goes to the window.
    std::optional<DeferredInput> heldBack;
    if (!window)
        heldBack.emplace();
    while (!done()) {
        if (!window && installedFactory() && clock.elapsed() >= networkWaitDelayMs) {
            std::unique_ptr<NetworkWait> opened = installedFactory()(networkWaitText(host));
            if (span().depth > 0 && !span().window) {
                span().window = std::move(opened);
                window = span().window.get();
            } else {
                ownWindow = std::move(opened);
                window = ownWindow.get();
            }
            heldBack.reset();
        }
        if (window && window->cancelled()) {
            givenUp() = true;
            QTimer::singleShot(0, [] { givenUp() = false; });
            return false;
        }
        // The user's input goes only to the wait window, which covers everything else.
        if (window)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
