#pragma once
// Values of gateway answers. An element's text is decoded by its type letter; inside Data
// and inside lists every value carries its own letter in the embedded form: the letter,
// one opening character, the value, one closing character (the two delimiters are dropped
// unread). Texts of the embedded form are hexadecimal.
//
//   N  number      L  logical ("1") or, without tinyIntAsBoolean, number
//   C  text (embedded: its bytes in hexadecimal)
//   D  date, or timestamp when it carries a time other than midnight
//   any other letter: the text as it stands
//
// Reading is strict: a number, hexadecimal text or date that does not have its form in
// full raises an error (ErrorObject) rather than yielding part of a value. An empty value
// (a NULL) is 0, the empty text or the empty date.
//
// Everything here works on views of the answer text, without copying it.
#include "common/Value.h"

#include <string>
#include <string_view>

namespace AnswerValues {

// The number the text holds (decimal point "." whatever the process locale); 0 for the
// empty text; anything else raises.
double number(std::string_view text);

// A value of the attribute form: type is the element's "type" attribute ("C" when absent).
Value typed(std::string_view type, std::string_view text, bool tinyIntAsBoolean);

// One value of the embedded form, e.g. "C'4142'".
Value embedded(std::string_view piece, bool tinyIntAsBoolean);

// The rows of a Data text: every row written "A[" + values separated by "," + "]". Reading
// takes the pieces up to each "]", stops at the first empty or blank piece or one without
// "A[", and splits what follows the "A[" at every ",". A row beyond maxRows is not an
// answer to a query that asked for at most that many: it raises before it is read.
Rows rows(std::string_view data, bool tinyIntAsBoolean, size_t maxRows = size_t(-1));

// The description of the error raised for an answer with more than maxRows rows.
std::string tooManyRowsText(size_t maxRows);

}  // namespace AnswerValues

// Whole-value conversions of the embedded form. hexToBytes raises on an odd length or a
// character that is not hexadecimal.
std::string hexToBytes(std::string_view hex);
std::string bytesToHex(std::string_view bytes);  // upper case
