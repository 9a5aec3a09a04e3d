#pragma once
// The EAN/UPC family and its five-digit add-on. Short codes are padded with zeros on the
// left, so the number they stand for does not change; a code with anything but digits
// (blanks around it aside) or with more digits than the symbol carries is refused with
// ErrorObject.
#include <string>
#include <string_view>

// The code without surrounding blanks, zeros added on the left up to length and cut to
// length; refused when it holds a non-digit or more than longest digits.
std::string eanDigits(std::string_view code, size_t length, size_t longest, std::string_view symbology);

// The EAN check digit as one character: over the first 12 digits when the text is longer
// than 9 characters, otherwise over the first 7; weight 3 on the rightmost of them.
std::string EANCTRLDIG(std::string_view digits);

// EAN-13 of the first 12 digits (a 13th is ignored; the check digit is computed): 95 modules.
std::string ean13Modules(std::string_view code);
// EAN-8 (digits 7) or UPC-A (digits 11) with its check digit appended (a check digit
// given is ignored): 67 or 95 modules.
std::string upcModules(std::string_view code, int digits);
// The guard bars alone of a symbol of that many digits, spaces elsewhere.
std::string eanGuardModules(int digits);
// The five-digit add-on: 47 modules.
std::string addOn5Modules(std::string_view code);
