/*
 * Converts between "hours:minutes" texts and numbers of minutes or hours, regularises typed times
 * and words durations. split reads the parts on each side of the first separator with VAL and is
 * shared by TIME2MIN, TIME2DEC and VALIDTIME. twoDigits writes every minutes part.
 */
#include "common/TimeProcs.h"

#include "common/NumberText.h"
#include "common/TextProcs.h"

#include <cmath>
#include <cstdio>

namespace {
std::string twoDigits(double value)
{
    char buffer[32];
    // The value is truncated toward zero; 100 or more prints with more than two digits.
    std::snprintf(buffer, sizeof buffer, "%02lld", (long long)value);
    return buffer;
}

struct TimeParts
{
    bool hasSeparator = false;
    double hours = 0, minutes = 0;
};

TimeParts split(std::string_view time)
{
    const size_t at = time.find(TimeWords::separator);
    if (at == std::string_view::npos)
        return {false, VAL(time), 0};
    return {true, VAL(time.substr(0, at)), VAL(time.substr(at + 1))};
}
}

double TIME2MIN(std::string_view time)
{
    const TimeParts parts = split(time);
    return parts.hasSeparator ? parts.hours * 60 + parts.minutes : parts.hours;
}

std::string MIN2TIME(double minutes, int length)
{
    const double hours = std::trunc(minutes / 60);
    // Both parts truncate toward zero and the minutes lose their sign: 125 gives hours 2 and
    // ":05", and -125 gives hours -2 and ":05".
    return STR(hours, length - 3) + TimeWords::separator + twoDigits(std::fmod(std::fabs(std::trunc(minutes)), 60));
}

std::string VALIDHORA(std::string_view time)
{
    const std::string_view first = time.substr(0, 2);
    // A text of two characters or fewer serves as both parts.
    const std::string_view last = time.size() > 2 ? time.substr(time.size() - 2) : time;
    return CEROS(std::string(first), 2) + TimeWords::separator + CEROS(std::string(last), 2);
}

double TIME2DEC(std::string_view time)
{
    const TimeParts parts = split(time);
    return parts.hasSeparator ? parts.hours + parts.minutes / 60 : parts.hours;
}

std::string DEC2TIME(double hours, int length)
{
    // Rounding first keeps the minutes below 60: 1.999 becomes 2.00 and gives 2 and ":00" instead
    // of 1 and ":60".
    const double rounded = roundHalfAway(hours, 2);
    const double whole = std::trunc(rounded);
    const double minutes = std::fabs(roundHalfAway((rounded - whole) * 60, 0));
    const std::string hoursText = length == 5 ? CEROS(whole, 2) : STR(whole, length - 3);
    return hoursText + TimeWords::separator + twoDigits(minutes);
}

std::string VALIDTIME(std::string_view time, int length)
{
    const TimeParts parts = split(time);
    if (!parts.hasSeparator)
        return STR(parts.hours, length - 3) + std::string(TimeWords::wholeHour);
    // The minutes lose their sign, while the hours keep theirs.
    return STR(parts.hours, length - 3) + TimeWords::separator + twoDigits(std::fabs(parts.minutes));
}

std::string SEGUNDOS2LETRA(double seconds)
{
    // Whole seconds, rounded up from a thousandth on.
    const long long thousandths = std::llround(seconds * 1000);
    // 61.0004 is 61000 thousandths and gives 61 seconds, 61.0006 gives 62, and zero or less gives
    // only the closing text.
    const long long total = thousandths <= 0 ? 0 : (thousandths + 999) / 1000;
    const long long m = total / 60, s = total % 60;
    std::string text;
    if (m == 1)
        text = TimeWords::oneMinute;
    else if (m > 1)
        text = std::to_string(m) + std::string(TimeWords::minutes);
    if (s > 0) {
        if (m > 0)
            text += TimeWords::joining;
        text += s == 1 ? std::string(TimeWords::oneSecond) : std::to_string(s) + std::string(TimeWords::seconds);
    }
    return text + std::string(TimeWords::closing);
}
