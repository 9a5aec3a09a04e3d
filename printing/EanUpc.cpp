/*
 * Turns EAN-13, EAN-8, UPC-A and five-digit add-on codes into module strings ("1" bar, "0" space).
 * eanDigits trims, checks and left-pads the text, and eanDataDigits builds on it to add or verify
 * a check digit. EANCTRLDIG computes that check digit. The module builders join side and centre
 * guards with a seven-module pattern per digit, each taken from the constant tables as odd, even
 * or right-hand.
 */
#include "printing/EanUpc.h"

#include "common/AnsiLiteral.h"
#include "common/TextProcs.h"
#include "printing/BarcodeRefusal.h"

#include <array>

namespace {

// Left-hand odd set; the right-hand set is its complement and the even set that reversed.
constexpr std::array<std::string_view, 10> oddSet = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                     "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of digits 2 to 7 of EAN-13 by the first digit ("O" odd, "E" even).
constexpr std::array<std::string_view, 10> ean13Parity = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                                          "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};
// Parity of the add-on's digits by its check value.
constexpr std::array<std::string_view, 10> addOnParity = {"EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO",
                                                          "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE"};
constexpr std::string_view sideGuard = "101";
constexpr std::string_view centreGuard = "01010";

// Non-digits count as 0, which keeps every table index within 0 to 9.
int digitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string oddDigit(char c)
{
    return std::string(oddSet[size_t(digitValue(c))]);
}

// Each module of the odd pattern is inverted, which gives the right-hand set.
std::string rightDigit(char c)
{
    std::string modules = oddDigit(c);
    for (char &m : modules)
        m = m == '1' ? '0' : '1';
    return modules;
}

// The even set is the right-hand pattern read backwards, so both come from the one odd table.
std::string evenDigit(char c)
{
    const std::string right = rightDigit(c);
    return std::string(right.rbegin(), right.rend());
}

}  // namespace

std::string eanDigits(std::string_view code, size_t length, size_t longest, std::string_view symbology)
{
    // Example: " 123 " with length 12 and longest 12 trims to "123" and pads to "000000000123"; 13
    // digits are refused before any padding.
    std::string digits = ALLTRIM(code);
    if (digits.empty())
        refuseEmptyBarcode(symbology, code);
    for (char c : digits)
        if (c < '0' || c > '9')
            refuseBarcodeCharacter(symbology, code, c);
    if (digits.size() > longest)
        refuseBarcodeLength(symbology, code, longest);
    if (digits.size() < length)
        digits.insert(0, length - digits.size(), '0');
    return digits.substr(0, length);
}

std::string eanDataDigits(std::string_view code, size_t length, std::string_view symbology)
{
    // Padding to length + 1 gives short codes one extra leading zero, and substr(1) drops it:
    // "123" with length 12 becomes 13 digits and then "000000000123".
    const std::string given = eanDigits(code, length + 1, length + 1, symbology);
    // A code of length digits or fewer gets its check digit computed; with one digit more
    // the last one is its check digit.
    if (ALLTRIM(code).size() <= length)
        return given.substr(1);
    // The first length digits are the data; the given last digit must equal the digit computed
    // from them.
    const std::string digits = given.substr(0, length);
    const char expected = EANCTRLDIG(digits)[0];
    if (given.back() != expected)
        refuseBarcodeCheckDigit(symbology, code, expected);
    return digits;
}

std::string EANCTRLDIG(std::string_view digits)
{
    // More than 9 characters means EAN-13 or UPC-A data (12 or 11 digits), otherwise EAN-8's 7;
    // substr never reads past the text, so 11 digits give a span of 11.
    const size_t count = digits.size() > 9 ? 12 : 7;
    const std::string_view span = digits.substr(0, count);
    int sum = 0;
    int weight = 3;
    // The weights run from the right, 3 then 1 alternately; for "1234560" the sum is
    // 0·3+6+5·3+4+3·3+2+1·3 = 39, so the check is (10 − 9) % 10 = 1.
    for (size_t i = span.size(); i-- > 0;) {
        sum += weight * digitValue(span[i]);
        weight = 4 - weight;
    }
    // The outer % 10 turns a sum ending in 0 into '0' rather than 10.
    return std::string(1, char('0' + (10 - sum % 10) % 10));
}

std::string ean13Modules(std::string_view code)
{
    const std::string digits = eanDataDigits(code, 12, "EAN-13");
    const std::string full = digits + EANCTRLDIG(digits);
    // The leading digit is not drawn by itself; it only picks the odd/even parity of digits 2 to
    // 7.
    const std::string_view parity = ean13Parity[size_t(digitValue(full[0]))];
    std::string modules(sideGuard);
    for (size_t i = 1; i <= 6; ++i)
        modules += parity[i - 1] == 'O' ? oddDigit(full[i]) : evenDigit(full[i]);
    modules += centreGuard;
    // Digits 8 to 13 all use the right-hand set, giving 3 + 42 + 5 + 42 + 3 = 95 modules.
    for (size_t i = 7; i <= 12; ++i)
        modules += rightDigit(full[i]);
    return modules + std::string(sideGuard);
}

std::string upcModules(std::string_view code, int digits)
{
    // Any count other than 7 is labelled UPC-A in refusals. All left-half digits are odd parity; 8
    // digits give 3 + 28 + 5 + 28 + 3 = 67 modules and 12 digits give 95.
    const std::string number = eanDataDigits(code, size_t(digits), digits == 7 ? "EAN-8" : "UPC-A");
    const std::string full = number + EANCTRLDIG(number);
    const size_t half = full.size() / 2;
    std::string modules(sideGuard);
    for (size_t i = 0; i < half; ++i)
        modules += oddDigit(full[i]);
    modules += centreGuard;
    for (size_t i = half; i < full.size(); ++i)
        modules += rightDigit(full[i]);
    return modules + std::string(sideGuard);
}

std::string eanGuardModules(int digits)
{
    // Integer division gives 12 and 13 digits the same 42 blank modules per half (95 in all), and
    // 8 digits give 28 (67 in all).
    const std::string half(size_t(7 * (digits / 2)), '0');
    return std::string(sideGuard) + half + std::string(centreGuard) + half + std::string(sideGuard);
}

std::string addOn5Modules(std::string_view code)
{
    const std::string digits = eanDigits(code, 5, 5, "Suplemento de 5 dígitos"_ansi);
    // For "12345": 3·(1+3+5) = 27 and 9·(2+4) = 54, so the check is 81 % 10 = 1 and selects parity
    // "EOEOO"; the check itself is never drawn.
    const int check = (3 * (digitValue(digits[0]) + digitValue(digits[2]) + digitValue(digits[4])) +
                       9 * (digitValue(digits[1]) + digitValue(digits[3]))) %
                      10;
    const std::string_view parity = addOnParity[size_t(check)];
    // The add-on starts with a four-module guard and puts "01" between digits: 4 + 5·7 + 4·2 = 47
    // modules.
    std::string modules = "1011";
    for (size_t i = 0; i < 5; ++i) {
        if (i > 0)
            modules += "01";
        modules += parity[i] == 'O' ? oddDigit(digits[i]) : evenDigit(digits[i]);
    }
    return modules;
}
