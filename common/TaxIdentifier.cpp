/*
 * Computes check characters of Spanish tax identifiers and expands ledger account codes. VALIDNIF
 * upper-cases the typed text and keeps only characters of the identifier set. It then hands the
 * first eight characters to LETRA_NIF, whose answer completes a short entry and is compared with a
 * full one. LETRA_NIF pads to eight characters and picks its rule by the first character;
 * organisation identifiers go to organisationCheck, which reduces doubled digits with DIGITO.
 * VALIDCTA stands apart and only rearranges account codes.
 */
#include "common/TaxIdentifier.h"

#include "common/TextProcs.h"

#include <algorithm>

namespace W = TaxIdentifierWords;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

// Needs eight characters with digits at indices 1 to 7, which LETRA_NIF ensures. For "A1234567"
// the sum is 2+2+6+4+1+6+5 = 26, so control is 4, giving 'D' as a letter or '4' as a digit; a sum
// ending in 0 gives control 10, which is 'J' or '0'.
char organisationCheck(std::string_view identifier)
{
    int sum = 0;
    for (size_t i = 1; i < 8; ++i) {
        const int digit = identifier[i] - '0';
        // Positions 2, 4, 6 and 8 (1-based) count their doubled digit's digit sum.
        sum += (i % 2 == 1) ? DIGITO(2 * digit) : digit;
    }
    const int control = 10 - sum % 10;
    const bool letter = W::letterCheckLetters.find(identifier[0]) != std::string_view::npos ||
                        identifier.substr(1, 2) == W::letterCheckCode;
    return letter ? char(64 + control) : char('0' + control % 10);
}

}  // namespace

int DIGITO(int number)
{
    // For example 18 gives 9, and 99 gives 18 and then 9; numbers of 9 or less, negatives
    // included, come back unchanged.
    while (number > 9)
        number = number / 10 + number % 10;
    return number;
}

std::string LETRA_NIF(std::string_view identifier)
{
    std::string text(identifier);
    if (text.empty())
        return text;
    // Padding happens before the first character is inspected, so a short entry such as "X123"
    // becomes "0000X123" and then fails the digit test below.
    if (text.size() < 8)
        text.insert(0, 8 - text.size(), W::padCharacter);
    if (text.size() != 8 || !allDigits(std::string_view(text).substr(1)))
        return std::string(identifier);
    const char first = text[0];
    char check = 0;
    if (isDigit(first)) {
        // Eight digits always fit in a long; "12345678" leaves 14, which selects 'Z' from
        // letterTable.
        check = W::letterTable[std::stol(text) % 23];
    } else if (const size_t prefix = W::foreignerPrefixes.find(first); prefix != std::string_view::npos) {
        // The prefix is replaced by its position in foreignerPrefixes, so "Y1234567" is checked as
        // the number 11234567.
        check = W::letterTable[std::stol(std::to_string(prefix) + text.substr(1)) % 23];
    } else if (W::personalPrefixes.find(first) != std::string_view::npos) {
        check = W::letterTable[std::stol(text.substr(1)) % 23];
    } else if (W::organisationLetters.find(first) != std::string_view::npos) {
        check = organisationCheck(text);
    } else {
        return std::string(identifier);
    }
    return text + check;
}

std::string VALIDNIF(std::string_view text, bool *valid)
{
    std::string cleaned;
    for (const char c : UPPER(text))
        if (W::characterSet.find(c) != std::string_view::npos)
            cleaned += c;
    bool right = true;
    if (!cleaned.empty()) {
        const std::string expected = LETRA_NIF(std::string_view(cleaned).substr(0, 8));
        if (cleaned.size() <= 8)
            cleaned = expected;
        // An entry that LETRA_NIF could not complete comes back at its own length and fails the
        // size test; an entry longer than nine characters never equals the nine-character expected
        // text.
        right = cleaned == expected && cleaned.size() == 9;
    }
    if (valid)
        *valid = right;
    return cleaned;
}

std::string VALIDCTA(std::string_view code)
{
    if (code.empty() || code.size() >= W::accountLength)
        return std::string(code);
    const size_t separator = code.find(W::accountSeparator);
    std::string head, tail;
    if (separator != std::string_view::npos) {
        head = std::string(code.substr(0, separator));
        tail = std::string(code.substr(separator + 1));
    } else {
        head = std::string(code.substr(0, 4));
        // Without a separator, a head shorter than four characters is padded on its right: "43"
        // becomes "4300000000", and "43015" becomes "4301", five fills and "5".
        head.append(4 - head.size(), W::accountPad);
        tail = code.size() > 4 ? std::string(code.substr(4)) : std::string();
    }
    if (head.size() + tail.size() >= W::accountLength)
        return (head + tail).substr(0, W::accountLength);
    return head + std::string(W::accountLength - head.size() - tail.size(), W::accountFill) + tail;
}
