#pragma once
// Evaluates a compiled expression. Value types: C text, N number, D date, T timestamp,
// L logical, U none. Texts join with +; a date plus or minus a number of days is a date;
// two dates (or timestamps) subtract to days; * and / take numbers only, and a division
// by zero gives 0. Comparisons take two values of one type (dates and timestamps mix);
// "=" compares texts without their trailing blanks, "==" exactly. .AND. and .OR. stop
// as soon as their value is known, and IIF evaluates only the branch it picks.
#include "listings/ExpressionCache.h"
#include "listings/ExpressionTree.h"

#include <memory>
#include <string_view>

// What the listing references of a tree stand for while it is evaluated.
class ReferenceValues
{
public:
    virtual ~ReferenceValues() = default;
    // Field name number i of the tree's field names.
    virtual const Value &field(int index) const = 0;
    // Column k (1-based), 0 for the expression's own column.
    virtual const Value &column(int k) const = 0;
};

// Raises ExpressionError for a value an operator or function cannot take, and for a
// reference without values to take it from.
Value evaluateTree(const ExpressionNode &node, const ReferenceValues *references = nullptr);

// Compiles (through the cache) and evaluates a text without references; raises
// ExpressionError. An empty text gives none.
Value evaluateExpression(std::string_view text);
