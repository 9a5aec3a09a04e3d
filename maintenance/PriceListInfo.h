#pragma once
// The first line of the price-list information file and the rule that decides whether
// the price list it announces is offered.
#include "common/Value.h"

#include <optional>
#include <string>

struct PriceListInfo
{
    double version = 0;
    Date date;
};

// Reads the version and the date of a version line; nothing when the line does not begin
// with the tag or lacks the marker. Only the first 255 characters count.
std::optional<PriceListInfo> parseVersionLine(const std::string &line);
// The first line of the file (without its line end), or nothing when it cannot be read.
std::optional<std::string> readFirstLine(const std::string &fileName);

// Offered when newer than the installed version, not dated after the last login and not
// marked in the program INI ("NO..." in any letter case under the version's key).
bool priceListOffered(const PriceListInfo &info, double installedVersion, Date lastLogin,
                      const std::string &iniEntry);
// The INI key of a version: the number as text, without blanks.
std::string versionKey(double version);
