/*
 * Tests Date, a day count in which 30 Dec 1899 is day 0, and its text forms. makeDate builds a
 * Date and gives the empty Date for an impossible calendar date. DTOC, CTOD, DTOS, STOD and the
 * SQL helpers convert to and from text. Format, century flag and epoch live in the process-wide
 * dateSettings(), so each test that changes them copies it first and assigns the copy back at the
 * end.
 */
#include "common/Dates.h"

#include <gtest/gtest.h>

TEST(Dates, DayNumbers)
{
    // Day 0 is 30 Dec 1899, so 1 Jan 1900 is day 2. The empty Date's day is minus the Julian day
    // of that origin, which puts it at Julian day 0.
    EXPECT_EQ(makeDate(1899, 12, 30).day, 0);
    EXPECT_EQ(makeDate(1900, 1, 1).day, 2);
    EXPECT_EQ(makeDate(2024, 2, 29).day, 45351);
    // An impossible date such as 29 Feb 2023 gives the empty Date instead of rolling over into
    // March.
    EXPECT_TRUE(makeDate(2023, 2, 29).isEmpty());
    EXPECT_EQ(Date{}.day, -2415019);
    EXPECT_EQ(julianDay(makeDate(1899, 12, 30)), 2415019);
    YMD p = dateParts(makeDate(2024, 2, 29));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    // dayOfWeek counts from 1 on Sunday to 7 on Saturday.
    EXPECT_EQ(dayOfWeek(makeDate(2024, 1, 7)), 1);  // a Sunday
    EXPECT_EQ(dayOfWeek(makeDate(2024, 1, 6)), 7);
}

TEST(Dates, ProgramFormatAndEpoch)
{
    DateSettings saved = dateSettings();
    applyProgramDateSettings();
    // With epoch 1976, a two-digit year falls in the hundred years from 1976 to 2075: 80 gives
    // 1980, 24 gives 2024 and 75 gives 2075.
    dateSettings().epoch = 1976;
    EXPECT_EQ(DTOC(makeDate(2024, 3, 5)), "05/03/2024");
    // The empty date is written as the format's separators, with blanks in place of the digits.
    EXPECT_EQ(DTOC(Date{}), "  /  /    ");
    EXPECT_EQ(CTOD("05/03/2024"), makeDate(2024, 3, 5));
    EXPECT_EQ(CTOD("05/03/24"), makeDate(2024, 3, 5));
    EXPECT_EQ(CTOD("05/03/80"), makeDate(1980, 3, 5));
    EXPECT_EQ(CTOD("05/03/75"), makeDate(2075, 3, 5));
    EXPECT_TRUE(CTOD("31/02/2024").isEmpty());
    EXPECT_TRUE(CTOD("").isEmpty());
    EXPECT_EQ(DTOS(makeDate(2024, 3, 5)), "20240305");
    EXPECT_EQ(STOD("20240305"), makeDate(2024, 3, 5));
    EXPECT_EQ(dateToSql(makeDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(timestampToSql(makeTimestamp(makeDate(2024, 3, 5), 7, 8, 9)), "2024-03-05 07:08:09");
    EXPECT_EQ(sqlToTimestamp("2024-03-05 07:08:09"), makeTimestamp(makeDate(2024, 3, 5), 7, 8, 9));
    dateSettings() = saved;
}

// Dates written in other orders, with two-digit years, and years of fewer than four digits,
// each as the format asks.
TEST(Dates, WrittenInEveryFormatAndWidth)
{
    const DateSettings saved = dateSettings();
    const struct
    {
        const char *format;
        bool century;
        Date date;
        const char *text;
    } cases[] = {
        {"dd/mm/yyyy", true, makeDate(2024, 12, 31), "31/12/2024"},
        {"dd/mm/yyyy", false, makeDate(2024, 1, 9), "09/01/24"},
        {"yyyy-mm-dd", true, makeDate(1999, 7, 4), "1999-07-04"},
        {"mm.dd.yy", false, makeDate(2005, 10, 1), "10.01.05"},
        {"dd/mm/yyyy", true, makeDate(812, 5, 6), "06/05/0812"},
        {"dd/mm/yyyy", false, makeDate(812, 5, 6), "06/05/12"},
        {"yyyy-mm-dd", false, Date{}, "  -  -  "},
    };
    // Without the century flag, only a year's last two digits are written (812 becomes 12). With
    // it, a short year is zero-padded to four digits (0812). The separators and field order come
    // from the format text.
    for (const auto &c : cases) {
        dateSettings().format = c.format;
        dateSettings().century = c.century;
        EXPECT_EQ(DTOC(c.date), c.text) << c.format << " " << c.text;
    }
    dateSettings() = saved;
}

// The SQL forms keep their widths at the ends of the calendar: four-digit years padded,
// years of five digits written whole, the empty date as nothing before the time.
TEST(Dates, SqlFormsAtTheEndsOfTheirWidths)
{
    // Years below 1000 are zero-padded to four digits. The day after 31 Dec 9999 is built from a
    // raw day number, because makeDate's four-digit range ends there, and it is written with its
    // whole five-digit year.
    const struct
    {
        Date date;
        int hour, minute, second;
        const char *day, *stamp;
    } cases[] = {
        {makeDate(2026, 12, 31), 23, 59, 59, "2026-12-31", "2026-12-31 23:59:59"},
        {makeDate(1, 1, 1), 0, 0, 0, "0001-01-01", "0001-01-01 00:00:00"},
        {makeDate(999, 10, 9), 9, 5, 1, "0999-10-09", "0999-10-09 09:05:01"},
        {makeDate(9999, 12, 31), 12, 30, 7, "9999-12-31", "9999-12-31 12:30:07"},
        {Date{makeDate(9999, 12, 31).day + 1}, 1, 2, 3, "10000-01-01", "10000-01-01 01:02:03"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dateToSql(c.date), c.day);
        EXPECT_EQ(timestampToSql(makeTimestamp(c.date, c.hour, c.minute, c.second)), c.stamp) << c.stamp;
    }
    EXPECT_EQ(dateToSql(Date{}), "");
    // A Timestamp built from milliseconds alone falls on day 0. Here 7h 8m 9s comes out on 30 Dec
    // 1899, whereas dateToSql writes the empty Date as an empty text.
    EXPECT_EQ(timestampToSql(Timestamp{7 * 3600000 + 8 * 60000 + 9000}), "1899-12-30 07:08:09");
}
