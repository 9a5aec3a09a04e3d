#pragma once
// A code that a barcode style cannot carry as given is refused, never drawn as another
// code: a label that scans as another article is a wrong stock count at the till.
#include <string_view>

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
