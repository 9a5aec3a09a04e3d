#pragma once
// The progress window of a listing run, as the run loop sees it: a maximum and position,
// a way to let pending window messages run, and whether the user has closed it. The GUI
// installs a runner that shows the program's progress window; without one the run goes
// on without a window.
#include <functional>

class ListingProgress
{
public:
    virtual ~ListingProgress() = default;
    virtual void setMaximum(long maximum) = 0;
    virtual void setPosition(long position) = 0;
    // Lets pending window messages run (the window repaints, "Cancelar" can be pressed).
    virtual void processEvents() = 0;
    // False once the user closed the window.
    virtual bool isOpen() const = 0;
    // Called when the user closes the window while the run goes on.
    virtual void setOnClose(std::function<void()> handler) = 0;
};

// Shows the progress window, runs the action with it, and closes the window afterwards.
// An error raised by the action ends it silently.
using ListingProgressRunner = std::function<void(const std::function<void(ListingProgress &)> &action)>;

ListingProgressRunner setListingProgressRunner(ListingProgressRunner runner);
// Runs the action through the installed runner, or, without one, with a window-less
// progress that lets the event loop run and never closes.
void runWithListingProgress(const std::function<void(ListingProgress &)> &action);
