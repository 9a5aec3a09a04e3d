#pragma once
// A code that a barcode style cannot carry as given is refused, never drawn as another
// code: a label that scans as another article is a wrong stock count at the till.
#include <string_view>

// Throws ErrorObject (subsystem "BARCODE") naming the character that has no symbol.
[[noreturn]] void refuseBarcodeCharacter(std::string_view symbology, std::string_view code, char character);
// Throws ErrorObject (subsystem "BARCODE") for a code longer than the style carries.
[[noreturn]] void refuseBarcodeLength(std::string_view symbology, std::string_view code, size_t longest);
