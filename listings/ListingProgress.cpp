/*
 * Keeps the installed progress runner in a function-local static and routes each listing run
 * through it. Without a runner, the action runs inside silentBlock with a progress object that
 * ignores the maximum and position, never closes, and only lets Qt events run.
 */
#include "listings/ListingProgress.h"

#include "common/ErrorObject.h"

#include <QCoreApplication>
#include <utility>

namespace {

ListingProgressRunner &installedRunner()
{
    static ListingProgressRunner runner;
    return runner;
}

class WindowlessProgress : public ListingProgress
{
public:
    void setMaximum(long) override {}
    void setPosition(long) override {}
    void processEvents() override
    {
        // Letting events run needs an application object; without one, nothing happens.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    bool isOpen() const override { return true; }
    void setOnClose(std::function<void()>) override {}
};

}  // namespace

ListingProgressRunner setListingProgressRunner(ListingProgressRunner runner)
{
    return std::exchange(installedRunner(), std::move(runner));
}

void runWithListingProgress(const std::function<void(ListingProgress &)> &action)
{
    if (installedRunner())
        return installedRunner()(action);
    WindowlessProgress progress;
    silentBlock([&] { action(progress); });
}
