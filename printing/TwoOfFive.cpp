/*
 * Builds the module strings for the industrial, interleaved and matrix 2 of 5 styles. Each builder
 * first passes the code through withOptionalCheck, which refuses an empty code or a non-digit and
 * can append the check digit. It then expands each digit's five narrow/wide elements from
 * digitPatterns and places them between a start pattern and a stop pattern.
 */
#include "printing/TwoOfFive.h"

#include "printing/BarcodeRefusal.h"
#include "printing/ModuleRuns.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 10> digitPatterns = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                                            "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

int digitValue(char c)
{
    // Any non-digit counts as 0, which also keeps the table index within 0 to 9.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string_view patternOf(char c)
{
    return digitPatterns[size_t(digitValue(c))];
}

std::string withOptionalCheck(std::string_view symbology, std::string_view code, bool withCheck)
{
    if (code.empty())
        refuseEmptyBarcode(symbology, code);
    for (char c : code)
        if (c < '0' || c > '9')
            refuseBarcodeCharacter(symbology, code, c);
    std::string digits(code);
    if (withCheck)
        digits += twoOfFiveCheckDigit(digits);
    return digits;
}

// Bars of the given widths, each followed by a one-module space.
std::string barsWithGaps(std::string_view elements)
{
    std::string modules;
    // A wide bar takes three modules and a narrow bar takes one, and each bar is followed by one
    // space module, so "wwn" gives "1110111010".
    for (char element : elements)
        modules += element == 'w' ? "1110" : "10";
    return modules;
}

}  // namespace

std::string twoOfFiveCheckDigit(std::string_view digits)
{
    int sum = 0;
    int weight = 3;
    // Weights run 3, 1, 3 and so on from the rightmost digit. For "12" the sum is 2×3 + 1×1 = 7,
    // and (10 − 7) % 10 gives "3"; a sum ending in 0 gives "0".
    for (size_t i = digits.size(); i-- > 0;) {
        sum += weight * digitValue(digits[i]);
        weight = 4 - weight;
    }
    return std::string(1, char('0' + (10 - sum % 10) % 10));
}

std::string industrial25Modules(std::string_view code, bool withCheck)
{
    std::string modules = barsWithGaps("wwn");
    for (char c : withOptionalCheck("2 de 5 industrial", code, withCheck))
        modules += barsWithGaps(patternOf(c));
    return modules + barsWithGaps("wnw");
}

std::string interleaved25Modules(std::string_view code, bool withCheck)
{
    std::string digits = withOptionalCheck("2 de 5 entrelazado", code, withCheck);
    // Interleaving takes the digits in pairs, so an odd count gets a leading zero: "123" becomes
    // "0123".
    if (digits.size() % 2 != 0)
        digits.insert(0, 1, '0');
    std::string modules = narrowWideToModules("nnnn");
    for (size_t i = 0; i < digits.size(); i += 2) {
        // In each pair the first digit sets the widths of five bars and the second sets the widths
        // of the five spaces, which alternate with the bars.
        const std::string_view bars = patternOf(digits[i]);
        const std::string_view spaces = patternOf(digits[i + 1]);
        std::string pair;
        for (size_t e = 0; e < 5; ++e) {
            pair += bars[e];
            pair += spaces[e];
        }
        modules += narrowWideToModules(pair);
    }
    return modules + narrowWideToModules("wnnn");
}

std::string matrix25Modules(std::string_view code, bool withCheck)
{
    const std::string startStop = narrowWideToModules("wnnnnn");
    std::string modules = startStop;
    for (char c : withOptionalCheck("2 de 5 matricial", code, withCheck))
        modules += narrowWideToModules(patternOf(c)) + "0";
    return modules + startStop;
}
