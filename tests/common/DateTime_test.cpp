/*
 * Tests the date and time helpers built on Date. ADDMESES does month arithmetic, LASTDAY, CMES and
 * DIASEMANA give month lengths and Spanish month and weekday names, and TIME2MIN, MIN2TIME,
 * TIME2DEC, DEC2TIME, VALIDHORA and VALIDTIME convert between clock texts, minutes and decimal
 * hours. SEGUNDOS2LETRA spells a number of seconds out in words. Table-driven cases print their
 * input when they fail.
 */
#include "common/AnsiLiteral.h"
#include "common/DateProcs.h"
#include "common/Dates.h"
#include "common/TimeProcs.h"

#include <gtest/gtest.h>

TEST(DateProcs, AddMonths)
{
    // Without the exact flag, a date on its month's last day stays on the last day: 30 April plus
    // one month is 31 May, and 28 Feb 2023 plus one is 31 March. With the flag, the day number is
    // kept. A day beyond the target month clips to its end: 31 Jan 2024 gives 29 Feb. Negative
    // counts cross years, and the empty Date stays empty.
    const struct { Date from; int months; bool exact; Date to; } cases[] = {
        {makeDate(2024, 1, 31), 1, false, makeDate(2024, 2, 29)},
        {makeDate(2024, 2, 29), 12, false, makeDate(2025, 2, 28)},
        {makeDate(2024, 4, 30), 1, false, makeDate(2024, 5, 31)},
        {makeDate(2024, 4, 30), 1, true, makeDate(2024, 5, 30)},
        {makeDate(2024, 1, 15), -13, false, makeDate(2022, 12, 15)},
        {makeDate(2024, 1, 15), -1, false, makeDate(2023, 12, 15)},
        {makeDate(2024, 12, 15), -11, false, makeDate(2024, 1, 15)},
        {makeDate(2024, 12, 15), -12, false, makeDate(2023, 12, 15)},
        {makeDate(2024, 11, 15), 2, false, makeDate(2025, 1, 15)},
        {makeDate(2024, 3, 31), -1, false, makeDate(2024, 2, 29)},
        {makeDate(2023, 2, 28), 1, false, makeDate(2023, 3, 31)},
        {makeDate(2023, 2, 28), 1, true, makeDate(2023, 3, 28)},
        {makeDate(2024, 5, 10), 0, false, makeDate(2024, 5, 10)},
        {Date{}, 3, false, Date{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ADDMESES(c.from, c.months, c.exact), c.to) << DTOS(c.from) << " " << c.months;
}

TEST(DateProcs, LastDayAndNames)
{
    EXPECT_EQ(LASTDAY(2).number(), 28.0);
    EXPECT_EQ(LASTDAY(12).number(), 31.0);
    // A month number outside 1..12 gives 0. A date gives its month's last date, with leap years
    // counted.
    EXPECT_EQ(LASTDAY(13).number(), 0.0);
    EXPECT_EQ(LASTDAY(makeDate(2024, 2, 10)).date(), makeDate(2024, 2, 29));
    EXPECT_EQ(LASTDAY(makeDate(2023, 12, 31)).date(), makeDate(2023, 12, 31));
    EXPECT_TRUE(LASTDAY(Date{}).date().isEmpty());

    // Month names are padded to ten characters, the length of "Septiembre". A zero or an empty
    // date gives an empty text.
    EXPECT_EQ(CMES(1), "Enero     ");
    EXPECT_EQ(CMES(makeDate(2024, 9, 1)), "Septiembre");
    EXPECT_EQ(CMES(0), "");
    EXPECT_EQ(CMES(Date{}), "");
    EXPECT_EQ(DIASEMANA(4), "Miércoles"_ansi);
    // Weekday numbers start with 1 for Sunday, so 4 is Wednesday. Names are padded to nine
    // characters, and 8 is out of range.
    EXPECT_EQ(DIASEMANA(makeDate(2024, 6, 1)), "Sábado   "_ansi);  // a Saturday
    EXPECT_EQ(DIASEMANA(8), "");
}

TEST(TimeProcs, TimeTexts)
{
    EXPECT_EQ(TIME2MIN("2:30"), 150.0);
    EXPECT_EQ(TIME2MIN("45"), 45.0);
    // The default width is five, which leaves room for a sign: -90 minutes gives "-1:30".
    EXPECT_EQ(MIN2TIME(150), " 2:30");
    EXPECT_EQ(MIN2TIME(-90), "-1:30");
    EXPECT_EQ(MIN2TIME(5, 6), "  0:05");
    EXPECT_EQ(VALIDHORA("0930"), "09:30");
    // A single digit is used as both hours and minutes: "9" gives 09:09.
    EXPECT_EQ(VALIDHORA("9"), "09:09");
    EXPECT_DOUBLE_EQ(TIME2DEC("1:30"), 1.5);
    EXPECT_DOUBLE_EQ(TIME2DEC("2.25"), 2.25);
    EXPECT_EQ(DEC2TIME(1.5), "  1:30");
    EXPECT_EQ(DEC2TIME(1.5, 5), "01:30");
    // The result is rounded to whole minutes: 1.999 hours is 119.94 minutes, which rounds to 2:00.
    // The default width of six pads the hour with blanks, while width five zero-pads it.
    EXPECT_EQ(DEC2TIME(1.999), "  2:00");
    EXPECT_EQ(DEC2TIME(0.25, 5), "00:15");
    EXPECT_EQ(VALIDTIME("8"), "  8:00");
    EXPECT_EQ(VALIDTIME("8:5"), "  8:05");
    EXPECT_EQ(VALIDTIME("12:30", 5), "12:30");
}

TEST(TimeProcs, SecondsInWords)
{
    // Seconds are taken to three decimals, and any fraction left counts as a whole second. So 59.2
    // becomes 60 (one minute), 0.001 gives one second, 0.0004 gives nothing, and 60.0009 gives 61.
    // Zero leaves only the final period.
    const struct { double seconds; const char *text; } cases[] = {
        {59, "59 segundos."},       {59.2, "1 minuto."},           {61, "1 minuto y 1 segundo."},
        {0, "."},                   {1, "1 segundo."},             {125, "2 minutos y 5 segundos."},
        {120, "2 minutos."},        {0.001, "1 segundo."},         {0.0004, "."},
        {60.0009, "1 minuto y 1 segundo."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SEGUNDOS2LETRA(c.seconds), c.text) << c.seconds;
}
