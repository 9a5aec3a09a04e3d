#pragma once
// The 2 of 5 family: every character a digit (any other, or an empty code, is refused with
// ErrorObject), wide elements three modules. The optional check digit is the published
// modulo-10 one (weight 3 on the rightmost digit).
#include <string>
#include <string_view>

std::string twoOfFiveCheckDigit(std::string_view digits);

// Industrial 2 of 5: everything in the bars, each bar followed by a one-module space.
std::string industrial25Modules(std::string_view code, bool withCheck);
// Interleaved 2 of 5: an odd number of digits (check digit included) gets a leading 0.
std::string interleaved25Modules(std::string_view code, bool withCheck);
// Matrix 2 of 5: each digit's five elements and a narrow space.
std::string matrix25Modules(std::string_view code, bool withCheck);
