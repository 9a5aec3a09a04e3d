#pragma once
// Day-number dates and timestamps, and the runtime's date settings
// (format, century, epoch) that the start procedure fixes.
#include "common/Value.h"

#include <string>
#include <string_view>

struct DateSettings
{
    std::string format = "dd/mm/yyyy";  // "dd", "mm", "yyyy" (or "yy") in any order
    bool century = true;                 // four-digit years when writing
    int epoch = 1900;                    // two-digit years read as epoch .. epoch + 99
};

DateSettings &dateSettings();
// The start procedure's settings: "dd/mm/yyyy", century on, epoch = this year - 50.
void applyProgramDateSettings();

struct YMD
{
    int year = 0, month = 0, day = 0;
};

bool isValidDate(int year, int month, int day);
// The empty date when the parts do not form a valid date (years 1 to 9999).
Date makeDate(int year, int month, int day);
YMD dateParts(Date date);  // all zero for the empty date
int dateYear(Date date);
int dateMonth(Date date);
int dateDay(Date date);
int dayOfWeek(Date date);  // 1 = Sunday ... 7 = Saturday; 0 for the empty date
int64_t julianDay(Date date);
Date dateFromJulian(int64_t julian);

Date today();
Timestamp now();

Timestamp makeTimestamp(Date date, int hour = 0, int minute = 0, int second = 0, int msec = 0);
Date timestampDate(Timestamp stamp);
int64_t timestampMsecOfDay(Timestamp stamp);

// Date to text in the program's date format; blanks in the shape of the format for
// the empty date.
std::string DTOC(Date date);
// Text in the program's date format to a date; the empty date when invalid.
Date CTOD(std::string_view text);
// "YYYYMMDD"; eight blanks for the empty date.
std::string DTOS(Date date);
// From "YYYYMMDD" (other characters skipped until eight digits); the empty date when invalid.
Date STOD(std::string_view text);
// "YYYY-MM-DD" for SQL; the empty text for the empty date.
std::string dateToSql(Date date);
// From "YYYY-MM-DD" (also "YYYY-MM-DD HH:MM:SS", the time ignored).
Date sqlToDate(std::string_view text);
// "YYYY-MM-DD HH:MM:SS"
std::string timestampToSql(Timestamp stamp);
Timestamp sqlToTimestamp(std::string_view text);
// The runtime's text form of a timestamp: date in the program format, "hh:mm:ss.fff".
std::string TTOC(Timestamp stamp);
// "hh:mm:ss" of the current time.
std::string TIME();
