#pragma once
// Compiled expressions are kept by their text, so a text met again on every record of a
// listing is parsed once.
#include "listings/ExpressionTree.h"

#include <memory>
#include <string_view>

// The tree of a text (with or without listing references read); raises ExpressionError
// when the text does not compile.
std::shared_ptr<const ParsedExpression> compileExpression(std::string_view text, bool listingReferences = false);
