/*
 * Evaluates a parsed expression tree by recursion over its nodes. Leaves read literals or the
 * caller's ReferenceValues. .AND., .OR. and IIF evaluate their children only as far as needed.
 * Binary nodes go to the arithmetic or comparison helpers, and calls gather their arguments into a
 * buffer before invoking the function's entry. A type error raises ExpressionError through
 * typeMismatch, and a shift of a date or timestamp is range-checked before any integer conversion.
 */
#include "listings/ExpressionEvaluator.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/TextProcs.h"
#include "listings/ExpressionError.h"
#include "listings/ExpressionFunctions.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>

namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr int64_t msecPerDay = 86400000;

[[noreturn]] void typeMismatch(const char *what)
{
    throw ExpressionError(std::string("Tipos no válidos para "_ansi) + what);
}

Value joinTexts(const Value &a, const Value &b)
{
    // The combined length is checked first, so an over-long result is never built.
    if (a.text().size() + b.text().size() > ExpressionLimits::maxTextValue)
        throw ExpressionError("Texto demasiado largo");
    return a.text() + b.text();
}

// Further than any calendar date can move; beyond it the day count would overflow.
constexpr double maxDateShift = 4e6;

double checkedShift(double days)
{
    // The negated test also refuses NaN, which fails every comparison.
    if (!(std::fabs(days) <= maxDateShift))
        throw ExpressionError("Fecha fuera de rango");
    return days;
}

Value shiftDate(const Value &date, double days)
{
    checkedShift(days);
    // An empty date stays empty whatever is added; otherwise days are truncated toward zero, so
    // 2.9 adds 2 and -2.9 subtracts 2.
    if (date.date().isEmpty())
        return date;
    return Date{date.date().day + int64_t(std::trunc(days))};
}

Value shiftStamp(const Value &stamp, double days)
{
    // Fractional days become milliseconds, rounded: 0.5 days adds 43200000 ms.
    return Timestamp{stamp.timestamp().msec + int64_t(std::llround(checkedShift(days) * msecPerDay))};
}

Value add(const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber())
        return a.number() + b.number();
    if (a.isText() && b.isText())
        return joinTexts(a, b);
    if (a.isDate() && b.isNumber())
        return shiftDate(a, b.number());
    // A number plus a date shifts the date as well, but in subtraction only a date minus a number
    // is a date.
    if (a.isNumber() && b.isDate())
        return shiftDate(b, a.number());
    if (a.isTimestamp() && b.isNumber())
        return shiftStamp(a, b.number());
    if (a.isNumber() && b.isTimestamp())
        return shiftStamp(b, a.number());
    typeMismatch("+");
}

Value subtract(const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber())
        return a.number() - b.number();
    if (a.isDate() && b.isNumber())
        return shiftDate(a, -b.number());
    // Two dates give whole days; two timestamps give fractional days, so 12 hours apart is 0.5.
    if (a.isDate() && b.isDate())
        return double(a.date().day - b.date().day);
    if (a.isTimestamp() && b.isNumber())
        return shiftStamp(a, -b.number());
    if (a.isTimestamp() && b.isTimestamp())
        return double(a.timestamp().msec - b.timestamp().msec) / msecPerDay;
    typeMismatch("-");
}

Value arithmetic(TokenKind op, const Value &a, const Value &b)
{
    switch (op) {
    case TokenKind::Plus: return add(a, b);
    case TokenKind::Minus: return subtract(a, b);
    default: break;
    }
    if (!a.isNumber() || !b.isNumber())
        typeMismatch(op == TokenKind::Star ? "*" : "/");
    if (op == TokenKind::Star)
        return a.number() * b.number();
    // A zero divisor gives 0 instead of raising.
    return b.number() == 0 ? 0.0 : a.number() / b.number();
}

Timestamp asStamp(const Value &v)
{
    return v.isDate() ? makeTimestamp(v.date()) : v.timestamp();
}

// -1, 0 or 1; raises for values of different types.
int compare(TokenKind op, const Value &a, const Value &b)
{
    auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    // A date and a timestamp compare as timestamps, the date converted by makeTimestamp; any other
    // mix of types raises.
    if ((a.isDate() || a.isTimestamp()) && (b.isDate() || b.isTimestamp()) && a.type() != b.type())
        return order(asStamp(a), asStamp(b));
    if (a.type() != b.type())
        typeMismatch("comparar");
    switch (a.type()) {
    case Value::Type::Number: return order(a.number(), b.number());
    case Value::Type::Date: return order(a.date(), b.date());
    case Value::Type::Timestamp: return order(a.timestamp(), b.timestamp());
    case Value::Type::Logical: return order(int(a.logical()), int(b.logical()));
    case Value::Type::Text: {
        // Every text comparison except "==" drops trailing blanks first, so "AB  " = "AB" is true
        // while "AB  " == "AB" is false.
        const std::string x = op == TokenKind::ExactEqual ? a.text() : RTRIM(a.text());
        const std::string y = op == TokenKind::ExactEqual ? b.text() : RTRIM(b.text());
        const int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Two none values compare equal.
    case Value::Type::None: return 0;
    default: typeMismatch("comparar");
    }
}

Value comparison(TokenKind op, const Value &a, const Value &b)
{
    const int c = compare(op, a, b);
    switch (op) {
    case TokenKind::Equal:
    case TokenKind::ExactEqual: return c == 0;
    case TokenKind::NotEqual: return c != 0;
    case TokenKind::Less: return c < 0;
    case TokenKind::LessEqual: return c <= 0;
    case TokenKind::Greater: return c > 0;
    // The only remaining operator, >=, falls to the default.
    default: return c >= 0;
    }
}

// A literal's or a reference's value where it is held; null for any other node.
const Value *leafValue(const ExpressionNode &node, const ReferenceValues *references)
{
    using Kind = ExpressionNode::Kind;
    switch (node.kind) {
    case Kind::Literal: return &node.value;
    case Kind::Field:
    case Kind::Column:
        if (!references)
            throw ExpressionError("Referencia sin datos");
        // A field is found by the node's index into the tree's field names, a column by its
        // number.
        return node.kind == Kind::Field ? &references->field(node.number) : &references->column(node.number);
    default: return nullptr;
    }
}

// The value of an operand, without a copy when it is a literal or a reference; held
// receives any other operand's value.
const Value &operand(const ExpressionNode &node, const ReferenceValues *references, std::optional<Value> &held)
{
    if (const Value *leaf = leafValue(node, references))
        return *leaf;
    // The returned reference points into held when the operand is not a leaf, so held must outlive
    // it.
    return held.emplace(evaluateTree(node, references));
}

bool logicalOf(const Value &v, const char *what)
{
    if (!v.isLogical())
        typeMismatch(what);
    return v.logical();
}

}  // namespace

Value evaluateTree(const ExpressionNode &node, const ReferenceValues *references)
{
    using Kind = ExpressionNode::Kind;
    switch (node.kind) {
    case Kind::Literal:
    case Kind::Field:
    // For these three kinds leafValue never returns null: it returns a value or raises.
    case Kind::Column: return *leafValue(node, references);
    case Kind::Negate: {
        const Value v = evaluateTree(*node.children[0], references);
        if (!v.isNumber())
            typeMismatch("-");
        return -v.number();
    }
    case Kind::Not: return !logicalOf(evaluateTree(*node.children[0], references), ".NOT.");
    case Kind::And:
        // The built-in && and || skip the right subtree once the left side decides, so a type
        // error on the right raises only when that side is reached.
        return logicalOf(evaluateTree(*node.children[0], references), ".AND.") &&
               logicalOf(evaluateTree(*node.children[1], references), ".AND.");
    case Kind::Or:
        return logicalOf(evaluateTree(*node.children[0], references), ".OR.") ||
               logicalOf(evaluateTree(*node.children[1], references), ".OR.");
    case Kind::Iif:
        // The condition's answer picks child 1 or child 2, and only that child is evaluated.
        return evaluateTree(*node.children[logicalOf(evaluateTree(*node.children[0], references), "IIF") ? 1 : 2],
                            references);
    case Kind::Binary: {
        // The left operand is evaluated before the right, so the left one's error is the one
        // raised.
        std::optional<Value> heldA, heldB;
        const Value &a = operand(*node.children[0], references, heldA);
        const Value &b = operand(*node.children[1], references, heldB);
        switch (node.op) {
        case TokenKind::Plus:
        case TokenKind::Minus:
        case TokenKind::Star:
        case TokenKind::Slash: return arithmetic(node.op, a, b);
        default: return comparison(node.op, a, b);
        }
    }
    case Kind::Call: {
        // The functions take at most a few arguments: they stay on the stack.
        constexpr size_t few = 4;
        const size_t count = node.children.size();
        std::array<Value, few> onStack;
        // More than four arguments go to the heap vector; otherwise the stack array holds them and
        // onHeap stays empty.
        std::vector<Value> onHeap(count > few ? count : 0);
        Value *arguments = count > few ? onHeap.data() : onStack.data();
        for (size_t i = 0; i < count; ++i)
            arguments[i] = evaluateTree(*node.children[i], references);
        return node.function->call(std::span<const Value>(arguments, count));
    }
    }
    // A kind not handled above gives none.
    return {};
}

Value evaluateExpression(std::string_view text)
{
    const auto parsed = compileExpression(text, false);
    // A text that parses to no root, such as an empty one, gives none.
    return parsed->root ? evaluateTree(*parsed->root) : Value();
}
