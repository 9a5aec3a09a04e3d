#pragma once
// How the recovery store writes values as text. A value is its type letter, a colon and
// its text: "C:Caja azul", "N:12.5", "D:01/03/2024" (the program's date format), "L:SI_"
// or "L:NO_"; an empty cell of a line is "#NIL#". In the serialized fields of a form each
// entry ends with the terminator "~~"; a backslash, a "~" or a byte below 32 inside an
// entry is escaped with a backslash, so that nothing typed can end an entry early.
#include "common/Value.h"

#include <string>
#include <string_view>

namespace RecoveryValueWords {
inline constexpr char separator = ':';
inline constexpr std::string_view terminator = "~~";
inline constexpr std::string_view trueWord = "SI_";
inline constexpr std::string_view falseWord = "NO_";
inline constexpr std::string_view emptyCell = "#NIL#";
}  // namespace RecoveryValueWords

// One value as stored (no terminator, not escaped); none and other types as "#NIL#".
std::string encodeRecoveryValue(const Value &value);
// The value of a stored text: N number, D date, L logical, anything else text; "#NIL#"
// and the empty text give none.
Value decodeRecoveryValue(std::string_view stored);

// Appends one entry of serialized fields (escaped, with its terminator).
void appendRecoveryField(std::string &fields, const Value &value);
// GETVALUE: the next value of serialized fields, which lose that entry; none when they are empty.
Value GETVALUE(std::string &fields);
