/*
 * Watches the application's top-level windows on a 50 ms timer and fails the running test when a
 * modal window stays visible past the limit. look keeps one entry per visible modal window, with a
 * timer started when the window is first seen. An entry goes when its window is deleted or hidden,
 * so a window shown again starts a new count. A window over the limit is reported through
 * describe, closed, hidden if it is still visible, and dropped.
 */
#include "ModalWindowGuard.h"

#include "HangGuard.h"

#include <QApplication>
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The window's own class (a form without Q_OBJECT would give only its base's name), its
// object name and its title.
std::string describe(QWidget *window)
{
    // typeid of the dereferenced widget gives its dynamic class. A failed demangle (status not 0)
    // falls back to the mangled name.
    const char *mangled = typeid(*window).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    std::string text = status == 0 && demangled ? demangled.get() : mangled;
    if (!window->objectName().isEmpty())
        text += " \"" + window->objectName().toStdString() + "\"";
    if (!window->windowTitle().isEmpty())
        text += " titled \"" + window->windowTitle().toStdString() + "\"";
    return text;
}

}  // namespace

ModalWindowGuard::ModalWindowGuard(int limitMs) : m_limitMs(limitMs)
{
    // The timer fires through the event loop, which a modal window's own loop keeps running, so
    // look is called while the test waits inside it.
    connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
    m_poll.start(50);
}

int ModalWindowGuard::limitFromEnvironment()
{
    bool given = false;
    const int limit = qEnvironmentVariableIntValue("MURVEX_MODAL_GUARD_MS", &given);
    // An unset, unreadable, zero or negative value gives hangGuardMs, 30000 ms; a value of 200
    // gives 200 ms.
    return given && limit > 0 ? limit : hangGuardMs;
}

void ModalWindowGuard::look()
{
    // Entries whose window was deleted (the QPointer is null) or hidden are dropped first, so a
    // hidden window shown again is timed anew.
    std::erase_if(m_open, [](const Open &open) { return !open.window || !open.window->isVisible(); });
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowModality() == Qt::NonModal)
            continue;
        if (std::none_of(m_open.begin(), m_open.end(), [widget](const Open &open) { return open.window == widget; })) {
            m_open.push_back(Open{widget, QElapsedTimer()});
            m_open.back().since.start();
        }
    }
    // A copy is walked because the erase below changes m_open inside the loop.
    for (const Open &open : std::vector<Open>(m_open)) {
        if (!open.window || open.since.elapsed() < m_limitMs)
            continue;
        // Closing may delete it (a form that deletes itself on close).
        const QPointer<QWidget> window = open.window;
        ADD_FAILURE() << "A modal window nobody answered: " << describe(window) << ", still open after "
                      << m_limitMs / 1000.0 << " s (the hang guard). The test must answer it (whenShown) or not "
                      << "open it; it is closed now so that the test can end.";
        // The raw pointer is kept for the erase below. If close deletes the window, its entry goes
        // through the null check instead.
        QWidget *const shown = window;
        window->close();
        // If the window refused to close and is still visible, it is hidden instead.
        if (window && window->isVisible())
            window->hide();
        std::erase_if(m_open, [shown](const Open &o) { return !o.window || o.window == shown; });
    }
}
