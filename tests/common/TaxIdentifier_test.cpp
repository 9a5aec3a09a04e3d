#include "common/TaxIdentifier.h"

#include <gtest/gtest.h>

TEST(TaxIdentifier, CheckCharacterOfEveryKindOfIdentifier)
{
    const struct { const char *identifier, *expected; } cases[] = {
        {"12345678", "12345678Z"},  // personal
        {"123", "00000123P"},       // short ones padded with zeros
        {"X1234567", "X1234567L"},  // foreigners: X, Y and Z stand for 0, 1 and 2
        {"Y1234567", "Y1234567X"},
        {"Z1234567", "Z1234567R"},
        {"A5881850", "A58818501"},  // organisation with a check digit
        {"B6541001", "B65410011"},
        {"Q2826000", "Q2826000H"},  // organisation letters that always take a letter
        {"S2800001", "S2800001F"},
        {"B0012345", "B0012345E"},  // non-resident code "00": a letter too
        {"", ""},                   // not identifiers: unchanged
        {"I1234567", "I1234567"},
        {"12A45678", "12A45678"},
        {"123456789", "123456789"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LETRA_NIF(c.identifier), c.expected) << c.identifier;
}

TEST(TaxIdentifier, ValidationCleansCompletesAndJudges)
{
    const struct { const char *typed, *cleaned; bool valid; } cases[] = {
        {"12.345.678-z", "12345678Z", true},
        {"12345678", "12345678Z", true},
        {"12345678A", "12345678A", false},
        {"x-1234567-l", "X1234567L", true},
        {"A-58818501", "A58818501", true},
        {"A58818502", "A58818502", false},
        {"1234567890", "1234567890", false},
        {" - ", "", true},
    };
    for (const auto &c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(VALIDNIF(c.typed, &valid), c.cleaned) << c.typed;
        EXPECT_EQ(valid, c.valid) << c.typed;
    }
}

// Identifiers made with the published rules (check letter of K, L and M from their seven
// digits modulo 23; organisations: control = (10 - sum mod 10) mod 10, as a digit or as the
// letter "JABCDEFGHI"[control]), each also corrupted in its letter or in a digit.
TEST(TaxIdentifier, PublishedIdentifiersPassAndCorruptedOnesFail)
{
    const struct { const char *identifier; bool valid; } cases[] = {
        {"K0991709H", true},  {"K0991709A", false}, {"K0991708H", false}, {"K09917097", false},
        {"L1234567L", true},  {"L1234567K", false}, {"L1234568L", false},
        {"M2345678T", true},  {"M23456787", false}, {"M2345679T", false},
        {"M0000001R", true},  {"L9999999J", true},
        // Organisations whose sum ends in 0: check digit 0, check letter J.
        {"B10000040", true},  {"B1000004J", false}, {"B10000041", false},
        {"Q1000004J", true},  {"Q1000004A", false}, {"Q10000040", false},
        {"A10000183", false}, {"A10000180", true},
    };
    for (const auto &c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(VALIDNIF(c.identifier, &valid), c.identifier);
        EXPECT_EQ(valid, c.valid) << c.identifier;
        if (c.valid) {
            EXPECT_EQ(LETRA_NIF(std::string_view(c.identifier).substr(0, 8)), c.identifier);
        }
    }
}

TEST(TaxIdentifier, DigitSumAndLedgerAccounts)
{
    EXPECT_EQ(DIGITO(0), 0);
    EXPECT_EQ(DIGITO(18), 9);
    EXPECT_EQ(DIGITO(99), 9);  // 9 + 9 = 18, then 1 + 8
    const struct { const char *code, *expected; } accounts[] = {
        {"43.1", "4300000001"},
        {"4300.12", "4300000012"},
        {"43", "4300000000"},
        {"430012", "4300000012"},
        {"4300000123", "4300000123"},
        {"", ""},
    };
    for (const auto &c : accounts)
        EXPECT_EQ(VALIDCTA(c.code), c.expected) << c.code;
}
