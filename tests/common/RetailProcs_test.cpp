/*
 * Tests the net price from a price, three discounts and a base, and the random password
 * generator's length, alphabet and spread.
 */
#include "common/NetPrice.h"
#include "common/RandomPassword.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

TEST(NetPrice, MarginsAndDiscounts)
{
    // Positive discounts apply in turn: 100 less 10% less 10% gives 81. A negative first discount
    // is a margin divided out: 75 / 1.25 = 60. With a base below the price, only the part above it
    // is divided: 100 + 75 / 1.25 = 160.
    const struct { double price, d1, d2, d3, base, expected; } cases[] = {
        {100, 0, 0, 0, 0, 100},
        {100, 10, 0, 0, 0, 90},
        {100, 10, 10, 0, 0, 81},
        {100, 0, 50, 50, 0, 25},
        {75, -25, 0, 0, 0, 60},         // a margin: 75 / 1.25
        {175, -25, 0, 0, 100, 160},     // only the part above the base
        {75, -25, 0, 0, 100, 60},       // a base above the price is not used
        {100, -25, 0, 0, 100, 80},      // nor one equal to it
        {75, -25, 10, 0, 0, 54},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(CALCULARNETO(c.price, c.d1, c.d2, c.d3, c.base), c.expected, 1e-9) << c.price << " " << c.d1;
}

TEST(RandomPassword, LengthAlphabetAndSpread)
{
    EXPECT_EQ(GENERARCLAVE(0), "");
    // 20000 characters make every alphabet letter appear, and the counts test that none is far
    // rarer or commoner than the rest.
    const std::string plain = GENERARCLAVE(20000);
    ASSERT_EQ(plain.size(), 20000u);
    std::map<char, int> counts;
    for (const char c : plain)
        ++counts[c];
    EXPECT_EQ(counts.size(), RandomPasswordWords::alphabet.size());
    for (const auto &[c, n] : counts) {
        EXPECT_NE(RandomPasswordWords::alphabet.find(c), std::string_view::npos) << c;
        EXPECT_GT(n, 200) << c;  // about 345 each
        EXPECT_LT(n, 500) << c;
    }
    const std::string extended = GENERARCLAVE(5000, true);
    const std::set<char> seen(extended.begin(), extended.end());
    EXPECT_EQ(seen.size(), RandomPasswordWords::alphabet.size() + RandomPasswordWords::extendedSigns.size());
    // Two calls give different passwords.
    EXPECT_NE(GENERARCLAVE(16), GENERARCLAVE(16));
}
