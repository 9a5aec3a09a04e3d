#pragma once
// The error object of the runtime, thrown as a C++ exception, and the protected block.
#include "common/Value.h"

#include <exception>
#include <functional>
#include <string>

class ErrorObject : public std::exception
{
public:
    ErrorObject() = default;
    ErrorObject(std::string subsystem, int subcode, std::string description, std::string operation = {},
                List arguments = {});

    std::string subsystem;
    int subcode = 0;
    std::string description;
    std::string fileName;
    std::string operation;
    Value arguments;  // a list, or none
    Value cargo;      // free; a list of more than one element carries (procedure, line) pairs

    const char *what() const noexcept override { return description.c_str(); }
};

using ErrorHandler = std::function<void(const ErrorObject &)>;

// The installed error handler receives every error that no protected block of its own
// handles. Returns the handler in force before.
ErrorHandler setErrorHandler(ErrorHandler handler);
ErrorHandler errorHandler();
// Passes the error to the installed handler (nothing happens without one).
void raiseToHandler(const ErrorObject &error);

// Turns any exception into an error object (std::exception texts become descriptions).
ErrorObject toErrorObject(std::exception_ptr failure);

// A protected block: runs body; an error ends the block and the result is false.
// With onError the error goes there; without it the installed error handler sees it.
bool protectedBlock(const std::function<void()> &body,
                    const std::function<void(const ErrorObject &)> &onError = {});
// The same, ending silently on error.
bool silentBlock(const std::function<void()> &body);
