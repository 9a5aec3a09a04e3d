/*
 * Represents a date as a count of days from 1899-12-30 and a timestamp as milliseconds from that
 * same midnight, converting to year, month and day through Hinnant's civil-day algorithms shifted
 * by unixOffset. DTOC and CTOD follow the shared dateSettings, which applyProgramDateSettings
 * overwrites, while DTOS, the SQL forms and TIME use fixed layouts. Invalid parts give the empty
 * date, which the writers turn into blanks or empty text.
 */
#include "common/Dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// Writes number as width digits, as "%0<width>d" does for a number of at most width digits.
bool putDigits(char *at, int number, int width)
{
    if (number < 0)
        return false;
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + number % 10);
        number /= 10;
    }
    // A number too wide leaves digits over and answers false: 12345 at width 4 writes 2345 and
    // leaves 1, and the caller then writes with snprintf instead.
    return number == 0;
}

// "YYYY-MM-DD" into at (10 characters), without the cost of a formatted print: a catalogue
// download writes one for every article. False for a year beyond four digits.
bool putSqlDate(char *at, const YMD &p)
{
    // The separators go in first; on false the digits may be half written, and callers then write
    // the whole text with snprintf.
    at[4] = at[7] = '-';
    return putDigits(at, p.year, 4) && putDigits(at + 5, p.month, 2) && putDigits(at + 8, p.day, 2);
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day at a year's end. Tracing 1970-01-01: y = 1969,
    // era 4, yoe 369, doy (153*10+2)/5 = 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

YMD civilFromDays(int64_t z)
{
    // The inverse of daysFromCivil: day 0 comes back as 1970, 1, 1, and the March-based month is
    // moved back to January-based with the year carried.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return {int(y + (m <= 2)), int(m), int(d)};
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr int64_t unixOffset = 25569;

// The most any number of a date takes written: an int's sign and ten digits.
constexpr size_t maxDigits = 11;

// Written digit by digit at out (width 2 or 4, more for a number that does not fit);
// answers the end. Dates are written once per listed record.
char *writeDigits(char *out, int n, int width)
{
    if (n < 0 || (width == 2 && n > 99) || (width == 4 && n > 9999)) {
        char b[16];
        const int written = std::snprintf(b, sizeof b, "%0*d", width, n);
        return std::copy(b, b + written, out);
    }
    if (width == 4) {
        *out++ = char('0' + n / 1000);
        *out++ = char('0' + n / 100 % 10);
    }
    *out++ = char('0' + n / 10 % 10);
    *out++ = char('0' + n % 10);
    return out;
}

// Whether the format has count times the letter at i.
bool letters(const std::string &format, size_t i, char letter, size_t count)
{
    if (format.size() - i < count)
        return false;
    for (size_t k = i; k < i + count; ++k)
        if (format[k] != letter)
            return false;
    return true;
}
}

// One instance for the process; DTOC and CTOD read it on every call, so a change takes effect at
// once.
DateSettings &dateSettings()
{
    static DateSettings settings;
    return settings;
}

void applyProgramDateSettings()
{
    DateSettings &s = dateSettings();
    s.format = "dd/mm/yyyy";
    s.century = true;
    // Two-digit years then read as the hundred years starting fifty years before the current one.
    s.epoch = dateYear(today()) - 50;
}

bool isValidDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = days[month - 1];
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        last = 29;
    return day <= last;
}

Date makeDate(int year, int month, int day)
{
    // Validation comes first, so a day past its month's end gives the empty date rather than
    // rolling over.
    if (!isValidDate(year, month, day))
        return {};
    return Date{daysFromCivil(year, unsigned(month), unsigned(day)) + unixOffset};
}

YMD dateParts(Date date)
{
    if (date.isEmpty())
        return {};
    return civilFromDays(date.day - unixOffset);
}

int dateYear(Date date) { return dateParts(date).year; }
int dateMonth(Date date) { return dateParts(date).month; }
int dateDay(Date date) { return dateParts(date).day; }

int dayOfWeek(Date date)
{
    if (date.isEmpty())
        return 0;
    // Day 0 (1899-12-30) was a Saturday.
    int64_t r = ((date.day % 7) + 7) % 7;  // 0 = Saturday
    return int(r == 0 ? 7 : r);
}

int64_t julianDay(Date date) { return date.day + 2415019; }
Date dateFromJulian(int64_t julian) { return Date{julian - 2415019}; }

Date today()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

Timestamp now()
{
    using namespace std::chrono;
    auto tp = system_clock::now();
    std::time_t t = system_clock::to_time_t(tp);
    std::tm local{};
    localtime_r(&t, &local);
    // struct tm has no milliseconds, so they come from the clock reading itself, modulo 1000.
    int ms = int(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
    return makeTimestamp(makeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), local.tm_hour,
                         local.tm_min, local.tm_sec, ms);
}

Timestamp makeTimestamp(Date date, int hour, int minute, int second, int msec)
{
    // No part is checked: an hour of 25 simply carries into the next day.
    return Timestamp{date.day * 86400000LL + ((hour * 60LL + minute) * 60LL + second) * 1000LL + msec};
}

Date timestampDate(Timestamp stamp)
{
    // Division truncates toward zero, so a negative stamp inside a day moves down one: -1 ms is
    // day -1, not day 0.
    int64_t day = stamp.msec / 86400000LL;
    if (stamp.msec < 0 && stamp.msec % 86400000LL != 0)
        --day;
    return Date{day};
}

int64_t timestampMsecOfDay(Timestamp stamp)
{
    return stamp.msec - timestampDate(stamp).day * 86400000LL;
}

std::string DTOC(Date date)
{
    const DateSettings &s = dateSettings();
    YMD p = dateParts(date);
    const std::string &f = s.format;
    // The program's own format, written straight.
    if (s.century && !date.isEmpty() && p.year >= 0 && p.year <= 9999 && f == "dd/mm/yyyy") {
        char text[10] = {char('0' + p.day / 10),   char('0' + p.day % 10),        '/',
                         char('0' + p.month / 10), char('0' + p.month % 10),      '/',
                         char('0' + p.year / 1000), char('0' + p.year / 100 % 10), char('0' + p.year / 10 % 10),
                         char('0' + p.year % 10)};
        return std::string(text, sizeof text);
    }
    // Written into a buffer on the stack (a format too long for it gets one of its own),
    // then made a text once. No letter of the format writes more than a number's digits.
    char onStack[128];
    std::vector<char> onHeap;
    // Each format character writes at most maxDigits characters: "dd/mm/yyyy" needs 110 and fits
    // on the stack, while a format over 11 characters goes to the heap.
    const size_t room = f.size() * maxDigits;
    if (room > sizeof onStack)
        onHeap.resize(room);
    char *const start = room > sizeof onStack ? onHeap.data() : onStack;
    char *out = start;
    for (size_t i = 0; i < f.size();) {
        if (letters(f, i, 'y', 2)) {
            // Three y's read as yy followed by a literal y. The width comes from century, not from
            // the run, so yyyy with century off writes two digits.
            size_t len = letters(f, i, 'y', 4) ? 4 : 2;
            int width = s.century ? 4 : 2;
            if (date.isEmpty())
                out = std::fill_n(out, width, ' ');
            else if (width == 4)
                out = writeDigits(out, p.year, 4);
            else {
                // Two-digit years are the last two of the four-digit form: year 5 writes 0005 and
                // keeps 05.
                char year[maxDigits];
                char *const end = writeDigits(year, p.year, 4);
                out = std::copy(year + 2, end, out);
            }
            i += len;
        } else if (letters(f, i, 'd', 2)) {
            out = date.isEmpty() ? std::fill_n(out, 2, ' ') : writeDigits(out, p.day, 2);
            i += 2;
        } else if (letters(f, i, 'm', 2)) {
            out = date.isEmpty() ? std::fill_n(out, 2, ' ') : writeDigits(out, p.month, 2);
            i += 2;
        } else {
            *out++ = f[i++];
        }
    }
    return std::string(start, out);
}

Date CTOD(std::string_view text)
{
    const DateSettings &s = dateSettings();
    // Read the numbers in the order the format names them.
    std::string order;
    // Collects each letter where a run of it starts, so dd/mm/yyyy gives dmy; only the first three
    // entries are used.
    for (size_t i = 0; i < s.format.size(); ++i) {
        char c = s.format[i];
        if ((c == 'd' || c == 'm' || c == 'y') && (order.empty() || order.back() != c))
            order += c;
    }
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    size_t k = 0;
    size_t i = 0;
    // Up to three digit runs are read, anything non-digit between them; a run stops after 9 digits
    // so it fits an int. 1.2.24 gives 1, 2 and 24 with 1, 1 and 2 digits.
    while (k < 3 && i < text.size()) {
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
            ++i;
        if (i >= text.size())
            break;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits[k] < 9)
            values[k] = values[k] * 10 + (text[i] - '0'), ++digits[k], ++i;
        ++k;
    }
    if (k < 3)
        return {};
    int y = 0, m = 0, d = 0;
    for (size_t j = 0; j < 3 && j < order.size(); ++j) {
        if (order[j] == 'd')
            d = values[j];
        else if (order[j] == 'm')
            m = values[j];
        else {
            y = values[j];
            if (digits[j] <= 2) {
                // Windowed by epoch: with epoch 1974, 23 gives base 1923, below the epoch, so
                // 2023; 80 gives 1980.
                int base = s.epoch / 100 * 100 + y;
                y = base < s.epoch ? base + 100 : base;
            }
        }
    }
    // Impossible parts are rejected here, so 31/02 of any year gives the empty date.
    return makeDate(y, m, d);
}

std::string DTOS(Date date)
{
    if (date.isEmpty())
        return std::string(8, ' ');
    YMD p = dateParts(date);
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", p.year, p.month, p.day);
    return b;
}

Date STOD(std::string_view text)
{
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9')
            d += c;
    // Only digits count, so YYYY-MM-DD reads too; digits past the eighth are ignored.
    if (d.size() < 8)
        return {};
    return makeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2)));
}

std::string dateToSql(Date date)
{
    if (date.isEmpty())
        return {};
    YMD p = dateParts(date);
    char b[16];
    // The fast writer fails only for a year beyond four digits; snprintf then writes it whole.
    if (putSqlDate(b, p))
        return std::string(b, 10);
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", p.year, p.month, p.day);
    return b;
}

Date sqlToDate(std::string_view text)
{
    int y, m, d;
    std::string t(text.substr(0, 10));
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
        return {};
    return makeDate(y, m, d);
}

std::string timestampToSql(Timestamp stamp)
{
    int64_t ms = timestampMsecOfDay(stamp);
    int h = int(ms / 3600000), mi = int(ms / 60000 % 60), s = int(ms / 1000 % 60);
    char b[32];
    const Date date = timestampDate(stamp);
    if (!date.isEmpty() && putSqlDate(b, dateParts(date)) && putDigits(b + 11, h, 2) && putDigits(b + 14, mi, 2) &&
        putDigits(b + 17, s, 2)) {
        b[10] = ' ';
        b[13] = b[16] = ':';
        return std::string(b, 19);
    }
    // For an empty date dateToSql gives the empty text, so the result is just the time with its
    // leading blank.
    std::snprintf(b, sizeof b, " %02d:%02d:%02d", h, mi, s);
    return dateToSql(date) + b;
}

Timestamp sqlToTimestamp(std::string_view text)
{
    Date d = sqlToDate(text);
    int h = 0, mi = 0, s = 0;
    // The time starts at position 11, after the date and its separator; fields sscanf cannot read
    // stay 0.
    if (text.size() > 11) {
        std::string t(text.substr(11));
        std::sscanf(t.c_str(), "%2d:%2d:%2d", &h, &mi, &s);
    }
    if (d.isEmpty())
        return {};
    return makeTimestamp(d, h, mi, s);
}

std::string TTOC(Timestamp stamp)
{
    int64_t ms = timestampMsecOfDay(stamp);
    char b[32];
    // The time is always 24-hour with milliseconds; only the date part follows the settings.
    std::snprintf(b, sizeof b, " %02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                  int(ms % 1000));
    return DTOC(timestampDate(stamp)) + b;
}

std::string TIME()
{
    int64_t ms = timestampMsecOfDay(now());
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60));
    return b;
}
