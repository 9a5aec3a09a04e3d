/*
 * Encodes a Code 39 code: the start/stop character, each data character, an optional mod-43 check
 * character, and the start/stop character again. Each character is made of its narrow/wide pattern
 * followed by a one-module "0" gap. Lowercase is accepted through toupper. A code that is empty,
 * longer than 32 characters, or that contains "*" or a character outside the 43 data characters is
 * refused with ErrorObject.
 */
#include "printing/Code39.h"

#include "printing/BarcodeRefusal.h"
#include "printing/ModuleRuns.h"

#include <array>
#include <cctype>

namespace {

// Data characters in the order of their check values (0 to 42).
constexpr std::string_view dataCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Bar, space, bar ... of each data character, narrow or wide.
constexpr std::array<std::string_view, 43> patterns = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn"};
// This is the pattern of "*", written at both ends of every symbol.
constexpr std::string_view startStop = "nwnnwnwnn";
constexpr size_t longestCode = 32;

std::string characterModules(std::string_view pattern)
{
    return narrowWideToModules(pattern) + "0";
}

}  // namespace

std::string code39Modules(std::string_view code, bool withCheck)
{
    if (code.empty())
        refuseEmptyBarcode("Code 39", code);
    if (code.size() > longestCode)
        refuseBarcodeLength("Code 39", code, longestCode);
    std::string modules = characterModules(startStop);
    int sum = 0;
    for (char c : code) {
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        // "*" is the start/stop character; inside the code it would end the symbol early.
        if (upper == '*')
            refuseBarcodeStartStop("Code 39", code, c);
        const size_t value = dataCharacters.find(upper);
        if (value == std::string_view::npos || upper == '\0')
            refuseBarcodeCharacter("Code 39", code, c);
        sum += int(value);
        modules += characterModules(patterns[value]);
    }
    if (withCheck)
        modules += characterModules(patterns[size_t(sum % 43)]);
    return modules + characterModules(startStop);
}
