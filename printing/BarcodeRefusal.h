#pragma once
// A code that a barcode style cannot carry as given is refused, never drawn as another
// code: a label that scans as another article is a wrong stock count at the till.
#include "common/AnsiLiteral.h"

#include <string_view>

namespace BarcodeWords {
// A code that lacks the characters its symbology must begin and end with; the code, then one of
// the three, then the symbology and what it must begin and end with.
inline constexpr const char *withoutStart = "no empieza con el carácter de inicio de"_ansi;
inline constexpr const char *withoutStop = "no termina con el carácter de fin de"_ansi;
inline constexpr const char *withoutStartAndStop = "no lleva los caracteres de inicio y de fin de"_ansi;
inline constexpr const char *mustBeginAndEndWith = "debe empezar y terminar con";
// A code of its start and stop characters alone: the code, then this, then the symbology.
inline constexpr const char *nothingBetween = "no lleva ningún carácter entre los de inicio y de fin de"_ansi;
}  // namespace BarcodeWords

// Throws ErrorObject (subsystem "BARCODE") naming the character that has no symbol (a
// blank as «espacio», another invisible character by its code).
[[noreturn]] void refuseBarcodeCharacter(std::string_view symbology, std::string_view code, char character);
// Throws ErrorObject (subsystem "BARCODE") for a start or stop character inside the code,
// where a scanner would take it for the end of the symbol.
[[noreturn]] void refuseBarcodeStartStop(std::string_view symbology, std::string_view code, char character);
// Throws ErrorObject (subsystem "BARCODE") for a code longer than the style carries.
[[noreturn]] void refuseBarcodeLength(std::string_view symbology, std::string_view code, size_t longest);
// Throws ErrorObject (subsystem "BARCODE") for an empty or blank code.
[[noreturn]] void refuseEmptyBarcode(std::string_view symbology, std::string_view code);
// Throws ErrorObject (subsystem "BARCODE") for a full-length code whose check digit is not
// the one its digits give.
[[noreturn]] void refuseBarcodeCheckDigit(std::string_view symbology, std::string_view code, char expected);
// Throws ErrorObject (subsystem "BARCODE") for a code that does not begin or does not end with
// one of the characters that start and stop the symbol (letters: how the message names them),
// which scanners need to read it.
[[noreturn]] void refuseBarcodeWithoutStartStop(std::string_view symbology, std::string_view code, bool hasStart,
                                                bool hasStop, std::string_view letters);
// Throws ErrorObject (subsystem "BARCODE") for a code of its start and stop characters alone.
[[noreturn]] void refuseBarcodeWithoutData(std::string_view symbology, std::string_view code);
