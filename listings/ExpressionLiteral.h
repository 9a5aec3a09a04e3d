#pragma once
// A value written as a literal of the expression language, which reads back as the same
// value: any text (both quote kinds, line breaks, any byte), numbers in brackets (so a
// negative one can follow an operator), dates through CTOD, timestamps to the second,
// logicals. None gives the empty text (nothing to put in place).
#include "common/Value.h"

#include <string>

std::string expressionLiteral(const Value &value);
