#pragma once
// The functions of the expression language. IIF is not among them: the evaluator treats
// it apart, so that only the branch it picks is evaluated.
#include "common/Value.h"

#include <string_view>
#include <vector>

struct ExpressionFunction
{
    std::string_view name;
    int minArguments;
    int maxArguments;
    Value (*call)(const std::vector<Value> &arguments);  // raises ExpressionError
};

// The function of that (upper-case) name, or none.
const ExpressionFunction *findExpressionFunction(std::string_view name);
