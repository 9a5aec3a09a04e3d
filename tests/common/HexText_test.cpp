/*
 * Tests hex text. toHexText writes two digits per byte, upper case unless lower case is asked for.
 * fromHexText accepts either case but gives nullopt for an odd length, a non-hex character, a
 * sign, a blank or a 0x prefix.
 */
#include "common/HexText.h"

#include <gtest/gtest.h>

TEST(HexText, BytesAndBack)
{
    const struct
    {
        std::string bytes, upper, lower;
    } cases[] = {
        {"", "", ""},
        {std::string("\x00\x01\x7F\x80\xFF", 5), "00017F80FF", "00017f80ff"},
        {"AB", "4142", "4142"},
        {"\xF1\xE9", "F1E9", "f1e9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toHexText(c.bytes), c.upper);
        EXPECT_EQ(toHexText(c.bytes, true), c.lower);
        EXPECT_EQ(fromHexText(c.upper), c.bytes) << c.upper;
        EXPECT_EQ(fromHexText(c.lower), c.bytes) << c.lower;
    }
}

TEST(HexText, WhatIsNotHexadecimalGivesNothing)
{
    for (const char *text : {"1", "ABC", "0G", "4 41", "-1", "0x41"})
        EXPECT_EQ(fromHexText(text), std::nullopt) << text;
}
