/*
 * Runs the step and passes any exception it throws, as an error object, to raiseToHandler.
 */
#include "grid/GridGuard.h"

#include "common/ErrorObject.h"

#include <exception>

void guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        raiseToHandler(toErrorObject(std::current_exception()));
    }
}
