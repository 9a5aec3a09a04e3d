#pragma once
// The functions of the expression language. IIF is not among them: the evaluator treats
// it apart, so that only the branch it picks is evaluated.
#include "common/Value.h"

#include <span>
#include <string_view>

struct ExpressionFunction
{
    std::string_view name;
    int minArguments;
    int maxArguments;
    Value (*call)(std::span<const Value> arguments);  // raises ExpressionError
};

// The function of that (upper-case) name, or none.
const ExpressionFunction *findExpressionFunction(std::string_view name);
