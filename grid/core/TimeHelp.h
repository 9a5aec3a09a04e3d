#pragma once
// The typing help of a time editor: a full stop or a colon typed into a time whose mask
// has a colon turns what was typed so far into hours and minutes ("9" gives "09:00",
// "12.5" gives "12:05"). Minutes above 59 make no time and are refused.
#include <optional>
#include <string>

struct TimeHelpResult
{
    bool refused = false;  // the text stays as it is
    std::string text;
    int caret = 0;         // 0-based: just after the colon
};

// None when the key is not "." or ":" or the mask has no colon (the key is typed as usual).
std::optional<TimeHelpResult> timeHelp(const std::string &typed, const std::string &mask, char key);
