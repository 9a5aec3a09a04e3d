#pragma once
// A timestamp read from "YYYY-MM-DD HH:MM:SS" by position.
#include "common/Value.h"

#include <string_view>

// Each field read from its positions, every character taken as a digit; milliseconds 0.
// A date part that is not a valid date gives the empty date with the time.
Timestamp TimestampFromText(std::string_view text);
