/*
 * Keeps the two replaceable hooks behind one mutex. MSGSTOP and openUrl copy the hook under the
 * lock and call it after releasing it, so a hook may install another one without deadlocking.
 */
#include "common/UserMessages.h"

#include "common/Ansi.h"
#include "common/DebugLog.h"

#include <QProcess>

#include <mutex>

namespace {
std::mutex hookMutex;
StopBoxHandler stopBoxHandler;
UrlOpener urlOpener;
}

StopBoxHandler setStopBoxHandler(StopBoxHandler handler)
{
    std::lock_guard lock(hookMutex);
    // The swap leaves the old handler in the argument, and that is what the caller gets back.
    std::swap(stopBoxHandler, handler);
    return handler;
}

void MSGSTOP(std::string_view text, std::string_view title)
{
    StopBoxHandler handler;
    {
        std::lock_guard lock(hookMutex);
        handler = stopBoxHandler;
    }
    if (handler)
        handler(std::string(text), std::string(title));
    else
        debugLog(std::string(title) + ": " + std::string(text));
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    std::lock_guard lock(hookMutex);
    std::swap(urlOpener, opener);
    return opener;
}

bool openUrl(std::string_view url)
{
    UrlOpener opener;
    {
        std::lock_guard lock(hookMutex);
        opener = urlOpener;
    }
    if (opener)
        return opener(std::string(url));
    // The address is one argument of the program, never read by a shell.
    return QProcess::startDetached("xdg-open", {toQt(url)});
}
