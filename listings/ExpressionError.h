#pragma once
// The error of the listing expression language: a text that does not compile, or a value
// that an operator or function cannot take. Callers turn it into a value of none.
#include <stdexcept>
#include <string>

class ExpressionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Limits that keep a hostile expression from exhausting the stack or the memory.
namespace ExpressionLimits {
inline constexpr size_t maxLength = 16384;     // characters of an expression text
inline constexpr int maxDepth = 96;            // height of the expression tree
inline constexpr size_t maxTextValue = 1 << 20;  // bytes of a text computed while evaluating
}
