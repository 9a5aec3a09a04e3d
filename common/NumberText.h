#pragma once
// Numbers written and read the way the runtime does: right-aligned in a fixed width,
// rounded half away from zero, asterisks when the number does not fit.
#include <string>
#include <string_view>

// Rounds half away from zero to the given decimals (2.675 -> 2.68, -0.5 -> -1).
double roundHalfAway(double number, int decimals);

// The number right-aligned in width characters with the given decimals; a number too wide
// comes out as width asterisks. A leading "0" before the decimal point is dropped when
// that makes it fit (STR(0.5, 3, 2) = ".50").
std::string STR(double number, int width = 10, int decimals = 0);

// The number at the start of the text: leading blanks skipped, an optional sign, digits
// and one decimal point; 0 when there is none.
double VAL(std::string_view text);

// A number in its default-width form: whole numbers in 10 characters (20 from ten digits
// on), others in 11 + their decimals (at least 2), right-aligned.
std::string defaultNumberText(double number);
