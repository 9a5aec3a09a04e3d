#include "common/TimestampText.h"

#include "common/Dates.h"

namespace {

// The characters from position first (1-based) on, each counted as the digit it stands for.
int digitsAt(std::string_view text, size_t first, size_t count)
{
    int value = 0;
    for (size_t i = first - 1; i < first - 1 + count; ++i)
        value = value * 10 + (i < text.size() ? text[i] - '0' : 0);
    return value;
}

}  // namespace

Timestamp TimestampFromText(std::string_view text)
{
    const int64_t msecOfDay =
        ((int64_t(digitsAt(text, 12, 2)) * 60 + digitsAt(text, 15, 2)) * 60 + digitsAt(text, 18, 2)) * 1000;
    const Date date = makeDate(digitsAt(text, 1, 4), digitsAt(text, 6, 2), digitsAt(text, 9, 2));
    return Timestamp{makeTimestamp(date).msec + msecOfDay};
}
