/*
 * Holds one process-wide error handler and the protected block that routes thrown errors to it.
 * protectedBlock runs a body and catches anything it throws. toErrorObject turns what was caught
 * into an ErrorObject, and that goes to the block's own onError or, failing that, to the installed
 * handler. setErrorHandler swaps that handler and hands back the one it replaced.
 */
#include "common/ErrorObject.h"

namespace {
ErrorHandler &installedHandler()
{
    // A function-local static, so the one handler is built on first use and shared by every
    // caller.
    static ErrorHandler handler;
    return handler;
}
}

ErrorObject::ErrorObject(std::string subsystem_, int subcode_, std::string description_, std::string operation_,
                         List arguments_)
    : subsystem(std::move(subsystem_)), subcode(subcode_), description(std::move(description_)),
      operation(std::move(operation_))
{
    // An empty list leaves arguments as none, so ERRORINFO writes no argument lines for it.
    if (!arguments_.empty())
        arguments = Value(std::move(arguments_));
}

ErrorHandler setErrorHandler(ErrorHandler handler)
{
    // The old handler is copied before the new one replaces it, so the caller can restore it
    // later.
    ErrorHandler previous = installedHandler();
    installedHandler() = std::move(handler);
    return previous;
}

ErrorHandler errorHandler()
{
    return installedHandler();
}

void raiseToHandler(const ErrorObject &error)
{
    // An empty std::function tests false, so with no handler installed the error is dropped.
    if (auto handler = installedHandler())
        handler(error);
}

ErrorObject toErrorObject(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorObject &error) {
        return error;
    } catch (const std::exception &e) {
        return ErrorObject("BASE", 0, e.what());
    } catch (...) {
        return ErrorObject("BASE", 0, "Error desconocido");
    }
}

bool protectedBlock(const std::function<void()> &body, const std::function<void(const ErrorObject &)> &onError)
{
    try {
        body();
        return true;
    } catch (...) {
        ErrorObject error = toErrorObject(std::current_exception());
        if (onError)
            onError(error);
        else
            raiseToHandler(error);
        return false;
    }
}

bool silentBlock(const std::function<void()> &body)
{
    // A non-empty do-nothing onError keeps the error away from the installed handler.
    return protectedBlock(body, [](const ErrorObject &) {});
}
