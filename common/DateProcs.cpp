/*
 * Builds month arithmetic and Spanish names on the day-number dates of Dates.h. numberOf lets each
 * procedure take a date or a plain number, and daysInMonth gives the true length of a month, leap
 * Februaries included.
 */
#include "common/DateProcs.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"

#include <cmath>

namespace {
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isValidDate(year, 2, 29))
        return 29;
    return days[month - 1];
}

int numberOf(const Value &value, int (*fromDate)(Date))
{
    if (value.isDate() || value.isTimestamp())
        return fromDate(value.date());
    // Fractions are cut toward zero, so 3.7 names March; NaN, infinities and other kinds give 0,
    // which falls outside every table.
    if (value.isNumber() && std::isfinite(value.number()))
        return int(value.number());
    return 0;
}
}

std::string CMES(const Value &dateOrMonth)
{
    static const char *const names[] = {"Enero     ", "Febrero   ", "Marzo     ", "Abril     ",
                                        "Mayo      ", "Junio     ", "Julio     ", "Agosto    ",
                                        "Septiembre", "Octubre   ", "Noviembre ", "Diciembre "};
    const int month = numberOf(dateOrMonth, dateMonth);
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string DIASEMANA(const Value &dateOrDay)
{
    // _ansi makes each accented letter one byte, so all seven names stay nine characters long.
    static const char *const names[] = {"Domingo  ", "Lunes    ", "Martes   ", "Miércoles"_ansi,
                                        "Jueves   ", "Viernes  ", "Sábado   "_ansi};
    const int day = numberOf(dateOrDay, dayOfWeek);
    return day >= 1 && day <= 7 ? names[day - 1] : "";
}

Value LASTDAY(const Value &dateOrMonth)
{
    if (dateOrMonth.isDate() || dateOrMonth.isTimestamp()) {
        const Date date = dateOrMonth.date();
        if (date.isEmpty())
            return date;
        const YMD parts = dateParts(date);
        return makeDate(parts.year, parts.month, daysInMonth(parts.year, parts.month));
    }
    // A bare month number has no year, so February here is always 28 days.
    static const int commonYear[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = numberOf(dateOrMonth, dateMonth);
    return month >= 1 && month <= 12 ? commonYear[month - 1] : 0;
}

Date ADDMESES(Date date, int months, bool exact)
{
    if (date.isEmpty())
        return date;
    const YMD parts = dateParts(date);
    const bool wasLastDay = parts.day == daysInMonth(parts.year, parts.month);
    // Years are floored by hand for negative totals: month 3 moved by -3 gives (3-3-12)/12 = -1
    // and month ((-1)%12+12)%12+1 = 12, December of the year before; month 12 moved by 1 gives
    // year +1 and month 1.
    const int yearShift = months < 0 ? (parts.month + months - 12) / 12 : (parts.month + months - 1) / 12;
    const int year = parts.year + yearShift;
    const int month = ((parts.month + months - 1) % 12 + 12) % 12 + 1;
    if (year < 1 || year > 9999)
        return {};
    const int last = daysInMonth(year, month);
    // Month-ends stay month-ends: the 30th of April plus one month gives the 31st of May, unless
    // exact, which keeps the 30th.
    if (wasLastDay && !exact)
        return makeDate(year, month, last);
    return makeDate(year, month, parts.day < last ? parts.day : last);
}
