#pragma once
// Month arithmetic and Spanish month and day names.
#include "common/Value.h"

#include <string>

// The Spanish month name padded to 10 characters, for a date or a month number; the empty
// text outside 1 to 12.
std::string CMES(const Value &dateOrMonth);
// The Spanish day name padded to 9 characters, for a date or a day number (1 = Sunday);
// the empty text outside 1 to 7.
std::string DIASEMANA(const Value &dateOrDay);
// For a month number: its days in a common year (0 outside 1 to 12). For a date: the
// last day of its month (the empty date stays empty).
Value LASTDAY(const Value &dateOrMonth);
// The date moved by whole months; a day past the end of the new month becomes its last
// day. The last day of a month gives the last day of the new month unless exact.
Date ADDMESES(Date date, int months = 1, bool exact = false);
