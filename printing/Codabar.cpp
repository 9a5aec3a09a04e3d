/*
 * Turns a Codabar code into its module string. Each character is looked up without regard to case,
 * either among the twenty characters of the symbology or among the alternative names of A to D.
 * Its narrow/wide pattern is converted and followed by a "0" gap. While encoding, the function
 * notes whether the first and last characters are start/stop characters. After the loop it checks
 * those notes and the length.
 */
#include "printing/Codabar.h"

#include "printing/BarcodeRefusal.h"
#include "printing/ModuleRuns.h"

#include <array>
#include <cctype>

namespace {

constexpr std::string_view characters = "0123456789-$:/.+ABCD";
constexpr std::string_view alternativeNames = "TN*E";
constexpr std::string_view codabarStartStopLetters = "A, B, C o D";

// Bar, space, bar ... of each character, narrow or wide.
constexpr std::array<std::string_view, 20> patterns = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn", "wnnnnwn", "nwnnnnw",
    "nwnnwnn", "nwwnnnn", "wnnwnnn", "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw",
    "wnwnwnn", "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};

}  // namespace

std::string codabarModules(std::string_view code)
{
    std::string modules;
    bool startsWithStartStop = false;
    bool endsWithStartStop = false;
    for (size_t position = 0; position < code.size(); ++position) {
        const char c = code[position];
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        // toupper lets a lowercase letter match too, so "a" counts as A.
        size_t index = upper == '\0' ? std::string_view::npos : characters.find(upper);
        if (index == std::string_view::npos) {
            const size_t alternative = upper == '\0' ? std::string_view::npos : alternativeNames.find(upper);
            if (alternative == std::string_view::npos)
                refuseBarcodeCharacter("Codabar", code, c);
            // The alternative's position picks the letter: T gives A, N gives B, * gives C and E
            // gives D.
            index = characters.find("ABCD"[alternative]);
        }
        // A start or stop character inside the code would end the symbol there.
        const bool startOrStop = index >= characters.find('A');
        // Example: in "A12B3A" the B at position 3 is refused.
        if (startOrStop && position != 0 && position + 1 != code.size())
            refuseBarcodeStartStop("Codabar", code, c);
        if (position == 0)
            startsWithStartStop = startOrStop;
        else if (position + 1 == code.size())
            endsWithStartStop = startOrStop;
        modules += narrowWideToModules(patterns[index]) + "0";
    }
    // An empty code gives no modules and is not refused.
    if (code.empty())
        return modules;
    if (!startsWithStartStop || !endsWithStartStop)
        refuseBarcodeWithoutStartStop("Codabar", code, startsWithStartStop, endsWithStartStop, codabarStartStopLetters);
    // Both ends are start/stop characters here, and a single character never counts as ending with
    // one. So only a two-character code such as "AB" reaches this refusal.
    if (code.size() < 3)
        refuseBarcodeWithoutData("Codabar", code);
    return modules;
}
