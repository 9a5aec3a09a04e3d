#pragma once
// The picture formatter: a value written through an xBase PICTURE.
//
// A picture is a template, or "@" + function letters, optionally followed by a blank and
// a template ("@E 999,999.99").
// Functions: E  European numbers (decimal comma, point between thousands) and dd/mm/yyyy dates
//            Z  a zero number gives blanks
//            R  literal characters of a text template are inserted, not written over the text
//            !  upper case text
//            K  (editing only; no effect here)
// Template, numbers: 9 and # a digit (or the sign), . the decimal point, , a thousands
//            separator (a blank when no digit stands before it); anything else is copied.
//            A number too wide for the template gives asterisks.
// Template, texts: 9 # X A N L Y take the next character, ! takes it in upper case; other
//            characters are copied (and, without R, take the place of a character).
//            The result is as long as the template.
#include "common/Value.h"

#include <string>
#include <string_view>

std::string Transform(const Value &value, std::string_view picture);

// The default text of a value for display: a text unchanged, a number in its default
// width with leading blanks, a date in the program's date format, a logical ".T."/".F.",
// nil the empty text.
std::string displayText(const Value &value);
