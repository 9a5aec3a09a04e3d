/*
 * Encodes a Code 128 code as symbol values and then as modules. chosenSet picks the starting set,
 * and the encoding loop inserts a change to B or to A wherever the current set cannot hold the
 * next character. After that come the weighted check symbol and the stop symbol. Each value
 * indexes the width table, and widthsToModules turns its bar/space widths into modules.
 */
#include "printing/Code128.h"

#include "printing/BarcodeRefusal.h"
#include "printing/ModuleRuns.h"

#include <array>
#include <cctype>

namespace {

// The entries are indexed by symbol value, 0 to 106. Each gives bar and space widths in modules,
// and the stop entry at 106 has seven widths.
constexpr std::array<std::string_view, 107> patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int changeToB = 100;  // the same value means "code B" in sets A and C
constexpr int changeToA = 101;  // "code A" in sets B and C
constexpr int startA = 103;
constexpr int stop = 106;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

char chosenSet(std::string_view code, std::string_view codeSet)
{
    // A set is forced only when codeSet is exactly one letter A, B or C, in either case.
    if (codeSet.size() == 1) {
        const char forced = char(std::toupper(static_cast<unsigned char>(codeSet[0])));
        if (forced == 'A' || forced == 'B' || forced == 'C')
            return forced;
    }
    bool allDigits = !code.empty();
    size_t printable = 0;
    for (unsigned char c : code) {
        allDigits = allDigits && isDigit(c);
        printable += c >= 32;
    }
    // Example: "1234" gives C, while "0123" (leading zero) and "123" (odd length) fall through to
    // the next test.
    if (allDigits && code.size() % 2 == 0 && code[0] != '0')
        return 'C';
    // Example: "\t\tA" has 1 printable character out of 3, and 2 < 3, so it starts in A.
    return printable * 2 < code.size() ? 'A' : 'B';
}

}  // namespace

std::vector<int> code128Symbols(std::string_view code, std::string_view codeSet)
{
    char set = chosenSet(code, codeSet);
    // The start symbols are 103, 104 and 105 for sets A, B and C.
    std::vector<int> symbols{startA + (set - 'A')};
    size_t i = 0;
    while (i < code.size()) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        // A byte above 127 is refused before the set is even looked at.
        if (c > 127)
            refuseBarcodeCharacter("Code 128", code, char(c));
        if (set == 'C') {
            if (i + 1 < code.size() && isDigit(c) && isDigit(static_cast<unsigned char>(code[i + 1]))) {
                // Example: "42" becomes the single symbol 42.
                symbols.push_back((c - '0') * 10 + (code[i + 1] - '0'));
                i += 2;
            } else {
                // A single digit left at the end, or a pair that is not two digits.
                symbols.push_back(changeToB);
                set = 'B';
            }
        } else if (set == 'A') {
            // Bytes 96 to 127 are lowercase letters and other characters that set A lacks.
            if (c >= 96) {
                symbols.push_back(changeToB);
                set = 'B';
            } else {
                // Example: a space becomes 0, "A" becomes 33 and a tab (9) becomes 73.
                symbols.push_back(c >= 32 ? c - 32 : c + 64);
                ++i;
            }
        } else {
            // Control bytes exist only in set A. Mixed text can switch back and forth, one change
            // symbol each time.
            if (c < 32) {
                symbols.push_back(changeToA);
                set = 'A';
            } else {
                symbols.push_back(c - 32);
                ++i;
            }
        }
    }
    // The start symbol has weight 1 and each later symbol is weighted by its position. Example:
    // start B (104) followed by "A" (33) gives 104 + 33 = 137, and 137 mod 103 is 34.
    long sum = symbols[0];
    for (size_t position = 1; position < symbols.size(); ++position)
        sum += long(symbols[position]) * long(position);
    // The check is appended before the stop, so the stop never takes part in the sum.
    symbols.push_back(int(sum % 103));
    symbols.push_back(stop);
    return symbols;
}

std::string code128Modules(std::string_view code, std::string_view codeSet)
{
    std::string modules;
    for (int symbol : code128Symbols(code, codeSet))
        modules += widthsToModules(patterns[size_t(symbol)]);
    return modules;
}
