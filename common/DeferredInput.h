#pragma once
// Event loops that leave the user's input queued while they turn (QEventLoop::
// ExcludeUserInputEvents: an animation, a wait before its window shows) say so for as long as
// they run. Code that judges keys by the time between them (a barcode scanner's keys) must
// not take a pause of the input for a pause of the keys: keys may be waiting meanwhile.
// When the last such loop ends, the event loop is woken so that the input left queued is
// read by the next loop that takes it. A loop that turns many times with its input held
// back keeps one DeferredInput for all its turns (each ending wakes the event loop).
#include <cstdint>

class DeferredInput
{
public:
    DeferredInput();
    ~DeferredInput();
    DeferredInput(const DeferredInput &) = delete;
    DeferredInput &operator=(const DeferredInput &) = delete;

    // Whether a loop that leaves the input queued is running now (on the window's thread).
    static bool active();
    // Grows each time such a loop ends: queued keys may have been delivered since.
    static uint64_t ended();
};
