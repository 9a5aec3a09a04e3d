// The general conversion of numbers to text, which listings, listing files, TOSTR, SQL
// literals, recovery copies and server statements all write with: the value rounded to 15
// significant digits, as the shortest text that reads back as that, never with an exponent.
#include "common/TextProcs.h"
#include "common/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The value rounded to 15 significant digits, computed apart from the routine under test.
double roundedTo15Digits(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

// How many significant digits a plain decimal text shows.
int significantDigits(const std::string &text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    digits.erase(0, digits.find_first_not_of('0'));
    const size_t point = text.find('.');
    if (point == std::string::npos)  // the zeros that end a whole number only place it
        digits.erase(digits.find_last_not_of('0') + 1);
    return int(digits.size());
}

TEST(NumberToText, ValuesAreWrittenAsMeant)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {1234567.89, "1234567.89"},
        {99999999.99, "99999999.99"},
        {123456789.12345679, "123456789.123457"},
        {1.0 / 3.0, "0.333333333333333"},
        {1e-12, "0.000000000001"},
        {-1e-12, "-0.000000000001"},
        {1.1 * 100, "110"},
        {0.1 + 0.2, "0.3"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {1e23, "100000000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {-98765.4321, "-98765.4321"},
        {std::nan(""), "NaN"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(numberToText(c.value), c.text) << c.text;
        EXPECT_EQ(TOSTR(Value(c.value)), c.text) << c.text;
    }
}

TEST(NumberToText, TheLargestDoublesAreWrittenWithTheirDigits)
{
    // Rounded to 15 digits these would lie beyond the largest double; they keep their own
    // digits instead, and read back as themselves.
    const double largest = std::numeric_limits<double>::max();
    const double first = std::nextafter(1.797693134862315e308, largest);  // the first that rounds past
    for (double value : {largest, -largest, std::nextafter(largest, 0.0), first, -first}) {
        SCOPED_TRACE(value);
        const std::string text = numberToText(value);
        EXPECT_EQ(text.size(), value < 0 ? 310u : 309u) << text;
        EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(TOSTR(Value(value)), text);
    }
    EXPECT_EQ(numberToText(largest).substr(0, 18), "179769313486231570");
    // Just below, the 15 digits still fit a double and are what is written.
    EXPECT_EQ(numberToText(std::nextafter(first, 0.0)), "179769313486231" + std::string(294, '0'));
}

TEST(NumberToText, TenThousandRandomDoublesReadBackRoundedTo15Digits)
{
    std::mt19937_64 random(36);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-20, 20), cents(-99999999, 99999999);
    std::uniform_int_distribution<uint64_t> bits;
    int checked = 0;
    for (int i = 0; checked < 10000; ++i) {
        double value = 0;
        switch (i % 3) {
        case 0: value = mantissa(random) * std::pow(10.0, exponent(random)); break;
        case 1: value = cents(random) / 100.0; break;
        default: {
            const uint64_t pattern = bits(random);
            std::memcpy(&value, &pattern, sizeof value);
            break;
        }
        }
        if (!std::isfinite(value))
            continue;
        ++checked;
        const std::string text = numberToText(value);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), roundedTo15Digits(value)) << text;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        ASSERT_LE(significantDigits(text), 15) << text;
        if (text.find('.') != std::string::npos) {
            ASSERT_NE(text.back(), '0') << text;
        }
    }
}

}  // namespace
