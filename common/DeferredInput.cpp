#include "common/DeferredInput.h"

#include <QAbstractEventDispatcher>

namespace {

int running = 0;
uint64_t endings = 0;

}  // namespace

DeferredInput::DeferredInput()
{
    ++running;
}

DeferredInput::~DeferredInput()
{
    --running;
    ++endings;
    // The window system's input read meanwhile was set aside, and the event loop looks at
    // it again only when the window system next wakes it: with nothing else happening on
    // screen, a key typed during the held-back time would wait there indefinitely.
    if (running == 0)
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
}

bool DeferredInput::active()
{
    return running > 0;
}

uint64_t DeferredInput::ended()
{
    return endings;
}
