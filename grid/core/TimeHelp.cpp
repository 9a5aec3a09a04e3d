/*
 * A full stop or a colon typed into a time whose mask has a colon splits the typed text at its
 * first full stop, or else at its first colon. The digits leading each side give the hours and the
 * minutes, and missing minutes count as 0. The result is the padded hours, a colon and the minutes
 * in two digits.
 */
#include "grid/core/TimeHelp.h"

#include <algorithm>
#include <cctype>

namespace {

// The number at the start of a text, blanks skipped; 0 when it has none.
long leadingNumber(const std::string &text)
{
    long value = 0;
    size_t i = text.find_first_not_of(' ');
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Reading stops once the value passes 1000000, so the number cannot overflow.
        if (value > 1000000)
            break;
    }
    return value;
}

}  // namespace

std::optional<TimeHelpResult> timeHelp(const std::string &typed, const std::string &mask, char key)
{
    const size_t colon = mask.find(':');
    if ((key != '.' && key != ':') || colon == std::string::npos)
        return std::nullopt;
    const int place = int(colon) + 1;
    size_t split = typed.find('.');
    if (split == std::string::npos)
        split = typed.find(':');
    const long hours = leadingNumber(typed.substr(0, split));
    const long minutes = split == std::string::npos ? 0 : leadingNumber(typed.substr(split + 1));
    TimeHelpResult result;
    if (minutes > 59) {
        result.refused = true;
        result.text = typed;
        return result;
    }
    std::string hourText = std::to_string(hours);
    // The hours are padded to the colon's index in the mask, with zeros only when that index is 2,
    // so 9 becomes 09. Longer hours stay whole.
    const size_t hourWidth = place == 3 ? 2 : size_t(std::max(place - 1, 1));
    const char fill = place == 3 ? '0' : ' ';
    if (hourText.size() < hourWidth)
        hourText.insert(0, hourWidth - hourText.size(), fill);
    result.text = hourText + ":" + (minutes < 10 ? "0" : "") + std::to_string(minutes);
    result.caret = place;
    return result;
}
