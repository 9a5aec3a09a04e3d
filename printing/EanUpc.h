#pragma once
// The EAN/UPC family and its five-digit add-on. Short codes are padded with zeros on the
// left, so the number they stand for does not change; a code with anything but digits
// (blanks around it aside), an empty or blank code, a code with more digits than the
// symbol carries, or a full-length code whose check digit is wrong is refused with
// ErrorObject: a label always scans as the code it was given.
#include <string>
#include <string_view>

// The code without surrounding blanks, zeros added on the left up to length and cut to
// length; refused when it is blank, holds a non-digit or more than longest digits.
std::string eanDigits(std::string_view code, size_t length, size_t longest, std::string_view symbology);

// The data digits of an EAN-13 (length 12), EAN-8 (7) or UPC-A (11) code, padded as
// eanDigits does; a code given with its check digit (length + 1 digits) keeps it only when
// it is the right one, otherwise the code is refused.
std::string eanDataDigits(std::string_view code, size_t length, std::string_view symbology);

// The EAN check digit as one character: over the first 12 digits when the text is longer
// than 9 characters, otherwise over the first 7; weight 3 on the rightmost of them.
std::string EANCTRLDIG(std::string_view digits);

// EAN-13 of 12 digits and their check digit (a 13th digit given must be that check digit):
// 95 modules.
std::string ean13Modules(std::string_view code);
// EAN-8 (digits 7) or UPC-A (digits 11) with its check digit appended (a check digit
// given must be that one): 67 or 95 modules.
std::string upcModules(std::string_view code, int digits);
// The guard bars alone of a symbol of that many digits, spaces elsewhere.
std::string eanGuardModules(int digits);
// The five-digit add-on: 47 modules.
std::string addOn5Modules(std::string_view code);
