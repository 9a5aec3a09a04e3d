/*
 * The built-in functions of the expression language and the table that names them. Each function
 * receives its already evaluated arguments as a span, indexes them directly by position and checks
 * their types itself, raising ExpressionError on a mismatch. findExpressionFunction scans the
 * table for an exact name.
 */
#include "listings/ExpressionFunctions.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/TextProcs.h"
#include "listings/ExpressionError.h"

#include <cmath>

namespace {

// The text is copied into the caller's holder and returned by reference to it, so the answer lives
// as long as the holder.
const std::string &textArgument(std::span<const Value> arguments, size_t i, std::string &holder)
{
    if (!arguments[i].isText())
        throw ExpressionError("Se esperaba un texto");
    holder = arguments[i].text();
    return holder;
}

Value dtoc(std::span<const Value> a)
{
    // A timestamp shows through its date part.
    if (a[0].isDate())
        return DTOC(a[0].date());
    if (a[0].isTimestamp())
        return DTOC(timestampDate(a[0].timestamp()));
    throw ExpressionError("DTOC espera una fecha");
}

Value ctod(std::span<const Value> a)
{
    std::string text;
    return CTOD(textArgument(a, 0, text));
}

Value tostr(std::span<const Value> a)
{
    return TOSTR(a[0]);
}

Value empty(std::span<const Value> a)
{
    return a[0].isEmpty();
}

// MIN and MAX compare two values of one type: numbers, dates, timestamps or texts.
int compareSameType(const Value &a, const Value &b)
{
    if (a.type() != b.type())
        throw ExpressionError("Tipos distintos");
    switch (a.type()) {
    case Value::Type::Number: return a.number() < b.number() ? -1 : a.number() > b.number() ? 1 : 0;
    case Value::Type::Date: return a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
    case Value::Type::Timestamp: return a.timestamp() < b.timestamp() ? -1 : a.timestamp() > b.timestamp() ? 1 : 0;
    // Texts compare byte by byte, trailing blanks included, unlike the "=" operator.
    case Value::Type::Text: return a.text().compare(b.text()) < 0 ? -1 : a.text() == b.text() ? 0 : 1;
    default: throw ExpressionError("Tipo no comparable");
    }
}

Value minimum(std::span<const Value> a)
{
    // On a tie MIN and MAX both return the first argument.
    return compareSameType(a[0], a[1]) <= 0 ? a[0] : a[1];
}

Value maximum(std::span<const Value> a)
{
    return compareSameType(a[0], a[1]) >= 0 ? a[0] : a[1];
}

// Position (1-based) of the first text inside the second; 0 when absent or empty.
Value at(std::span<const Value> a)
{
    std::string needle, haystack;
    textArgument(a, 0, needle);
    textArgument(a, 1, haystack);
    // An empty first text gives 0; otherwise AT("B", "ABC") gives 2.
    if (needle.empty())
        return 0;
    const size_t found = haystack.find(needle);
    return found == std::string::npos ? 0.0 : double(found + 1);
}

Value left(std::span<const Value> a)
{
    std::string text;
    textArgument(a, 0, text);
    if (!a[1].isNumber())
        throw ExpressionError("LEFT espera un número"_ansi);
    // The count is truncated toward zero: 2.7 takes 2 characters, zero, negatives and NaN give an
    // empty text, and a count at least the text's length gives the whole text.
    const double count = std::trunc(a[1].number());
    if (!(count > 0))
        return std::string();
    return count >= double(text.size()) ? text : text.substr(0, size_t(count));
}

Value alltrim(std::span<const Value> a)
{
    std::string text;
    return ALLTRIM(textArgument(a, 0, text));
}

// Each entry gives a name, the least and most arguments and the implementation; each function here
// takes a fixed count.
constexpr ExpressionFunction functions[] = {
    {"ALLTRIM", 1, 1, alltrim}, {"AT", 2, 2, at},       {"CTOD", 1, 1, ctod},       {"DTOC", 1, 1, dtoc},
    {"EMPTY", 1, 1, empty},     {"LEFT", 2, 2, left},   {"MAX", 2, 2, maximum},     {"MIN", 2, 2, minimum},
    {"TOSTR", 1, 1, tostr},
};

}  // namespace

const ExpressionFunction *findExpressionFunction(std::string_view name)
{
    // The comparison is exact and case-sensitive.
    for (const ExpressionFunction &function : functions)
        if (function.name == name)
            return &function;
    return nullptr;
}
