#pragma once
// Parses an expression text into its tree. Precedence, lowest first: .OR., .AND., .NOT.,
// comparisons, + -, * /, unary minus. Function names are checked here: a name the
// language does not have is an error, as is a wrong number of arguments.
#include "listings/ExpressionTree.h"

#include <string_view>

// Raises ExpressionError.
ParsedExpression parseExpression(std::string_view text, bool listingReferences);
