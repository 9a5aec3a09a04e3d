// Module patterns against zint where the published rules and ours agree.
#include "ExternalTools.h"
#include "common/ErrorObject.h"
#include "printing/Code128.h"
#include "printing/Code39.h"
#include "printing/Codabar.h"
#include "printing/EanUpc.h"
#include "printing/TwoOfFive.h"

#include <random>

#include <gtest/gtest.h>

namespace {

// zint's symbology numbers.
constexpr int zintInterleaved25 = 3;
constexpr int zintIndustrial25 = 7;
constexpr int zintCode39 = 8;
constexpr int zintEan = 13;
constexpr int zintCodabar = 18;
constexpr int zintCode128 = 20;
constexpr int zintUpcA = 34;
constexpr int zintCode128B = 60;

// The narrow/wide sequence of a module row: every run shorter than the widest becomes
// "n", the others "w" (zint draws wide elements of 2 modules where we draw 3).
std::string narrowWide(const std::string &modules)
{
    std::vector<size_t> runs;
    for (size_t i = 0; i < modules.size();) {
        size_t run = 1;
        while (i + run < modules.size() && modules[i + run] == modules[i])
            ++run;
        runs.push_back(run);
        i += run;
    }
    size_t widest = 0;
    for (size_t run : runs)
        widest = std::max(widest, run);
    std::string elements;
    for (size_t run : runs)
        elements += run == widest && widest > 1 ? 'w' : 'n';
    return elements;
}

std::string withoutTrailingSpace(std::string modules)
{
    while (!modules.empty() && modules.back() == '0')
        modules.pop_back();
    return modules;
}

}  // namespace

TEST(BarcodeOracle, EanAndUpcEqualZint)
{
    for (const std::string &code : std::vector<std::string>{"501234567890", "000000000000", "978020137962", "123456789012", "999999999999",
                                   "400638133393", "761234567890"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(ean13Modules(code)), zintModules(zintEan, code));
        EXPECT_EQ(ean13Modules(code).size(), 95u);
    }
    for (const std::string &code : std::vector<std::string>{"5012345", "0000000", "9638507", "1234567", "7777777"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(upcModules(code, 7)), zintModules(zintEan, code));
        EXPECT_EQ(upcModules(code, 7).size(), 67u);
    }
    for (const std::string &code : std::vector<std::string>{"01234567890", "03600029145", "12345678901", "99999999999"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(upcModules(code, 11)), zintModules(zintUpcA, code));
    }
    for (const std::string &code : std::vector<std::string>{"12345", "00000", "52495", "90000", "24680", "13579", "86104", "43210"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(addOn5Modules(code)), zintModules(zintEan, code));
        EXPECT_EQ(addOn5Modules(code).size(), 47u);
    }
}

TEST(BarcodeOracle, Code128EqualsZint)
{
    std::string allPrintable;
    for (char c = ' '; c <= '~'; ++c)
        allPrintable += c;
    for (const std::string &code : std::vector<std::string>{std::string("Ab1"), std::string("Hello, World!"), allPrintable.substr(0, 40),
                                   allPrintable.substr(40), std::string("x")}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(code128Modules(code, "B")), zintModules(zintCode128B, code));
    }
    // An even number of digits without a leading zero is set C in both.
    for (const std::string &code : std::vector<std::string>{"123456", "98765432", "10"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(code128Modules(code, "")), zintModules(zintCode128, code));
    }
}

TEST(BarcodeOracle, TwoOfFiveEqualZint)
{
    for (const std::string &code : std::vector<std::string>{"123456", "12345", "0", "9876543210", "00"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(paddedToNibbles(interleaved25Modules(code, false)), zintModules(zintInterleaved25, code));
        EXPECT_EQ(paddedToNibbles(interleaved25Modules(code, true)),
                  zintModules(zintInterleaved25, code, {"--vers=1"}));
        // zint leaves out the space after the last bar.
        EXPECT_EQ(paddedToNibbles(withoutTrailingSpace(industrial25Modules(code, false))),
                  zintModules(zintIndustrial25, code));
        EXPECT_EQ(paddedToNibbles(withoutTrailingSpace(industrial25Modules(code, true))),
                  zintModules(zintIndustrial25, code, {"--vers=1"}));
    }
}

TEST(BarcodeOracle, WideNarrowSequencesEqualZint)
{
    // Code 39 and Codabar, which zint draws with wide elements of 2 modules: the order of
    // narrow and wide elements must agree.
    for (const std::string &code : std::vector<std::string>{"CODE39", "0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "-. $/+%"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(narrowWide(withoutTrailingSpace(code39Modules(code, false))),
                  narrowWide(withoutTrailingSpace(zintModules(zintCode39, code))));
        EXPECT_EQ(narrowWide(withoutTrailingSpace(code39Modules(code, true))),
                  narrowWide(withoutTrailingSpace(zintModules(zintCode39, code, {"--vers=1"}))));
    }
    for (const std::string &code : std::vector<std::string>{"A0123456789B", "C-$:/.+D", "A40156B", "D12C"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(narrowWide(withoutTrailingSpace(codabarModules(code))),
                  narrowWide(withoutTrailingSpace(zintModules(zintCodabar, code))));
    }
}

// Codabar codes made at random from its characters: a code is refused exactly when zint refuses
// it, and drawn as zint draws it otherwise. The alternative names of the start and stop
// characters (T, N, "*", E), which zint does not take, are left out.
TEST(BarcodeOracle, CodabarRefusesWhatZintRefuses)
{
    const std::string alphabet = "0123456789-$:/.+ABCDabcd";
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> length(1, 6);
    std::uniform_int_distribution<size_t> character(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> coin(0, 2);
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        std::string code;
        for (size_t i = length(random); i > 0; --i)
            code += alphabet[character(random)];
        // Most codes get a start and a stop letter, so that accepted codes are not rare.
        if (coin(random) > 0)
            code = "ABCD"[round % 4] + code + "ABCD"[(round / 4) % 4];
        SCOPED_TRACE(code);
        const std::string zint = zintModules(zintCodabar, code);
        try {
            const std::string ours = codabarModules(code);
            EXPECT_FALSE(zint.empty()) << "zint refuses it";
            EXPECT_EQ(narrowWide(withoutTrailingSpace(ours)), narrowWide(withoutTrailingSpace(zint)));
        } catch (const ErrorObject &) {
            ++refused;
            EXPECT_TRUE(zint.empty()) << "zint draws it";
        }
    }
    // Both kinds came up.
    EXPECT_GT(refused, 20);
    EXPECT_LT(refused, 130);
}
