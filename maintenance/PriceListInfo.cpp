/*
 * Reads the version line from disk, parses it and applies the offer rule. PROCESARTXT chains
 * readFirstLine, parseVersionLine, versionKey and priceListOffered in that order.
 */
#include "maintenance/PriceListInfo.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/TextProcs.h"
#include "maintenance/MaintenanceWords.h"

#include <QFile>

#include <cctype>
#include <cstdlib>

std::optional<PriceListInfo> parseVersionLine(const std::string &wholeLine)
{
    const std::string line = wholeLine.substr(0, 255);
    if (line.rfind(words::versionTag, 0) != 0)
        return std::nullopt;
    const size_t marker = line.find(words::versionMarker);
    if (marker == std::string::npos)
        return std::nullopt;
    const std::string rest = ALLTRIM(line.substr(marker + std::string(words::versionMarker).size()));

    // Example: for "[VERSION] Version 2.7 (01/02/2030)", rest is "2.7 (01/02/2030)", token is
    // "2.7" and number is "7", so the version is 7.
    const std::string token = rest.substr(0, rest.find(words::tokenEnd));
    const size_t separator = token.rfind(words::versionSeparator);
    const std::string number = separator == std::string::npos ? token : token.substr(separator + 1);

    PriceListInfo info;
    // Text that is not a number gives 0, which is not offered over an installed version of 0 or
    // more.
    info.version = std::strtod(number.c_str(), nullptr);
    const size_t dateAt = rest.find(words::dateStart);
    if (dateAt != std::string::npos)
        info.date = CTOD(rest.substr(dateAt + 1, 10));
    return info;
}

std::optional<std::string> readFirstLine(const std::string &fileName)
{
    QFile file(toQt(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // readLine(256) reads at most 255 bytes, matching parseVersionLine's limit. CR and LF are
    // stripped so a Windows line end does not reach the date.
    std::string line = file.readLine(256).toStdString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

bool priceListOffered(const PriceListInfo &info, double installedVersion, Date lastLogin, const std::string &iniEntry)
{
    // A list dated after the last login is withheld even when newer.
    if (info.version <= installedVersion || info.date > lastLogin)
        return false;
    // Only two characters are compared, so "no", "NOT" and "Nope" all mark the version as
    // unwanted.
    std::string head = iniEntry.substr(0, 2);
    for (char &c : head)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return head != words::skipMark;
}

std::string versionKey(double version)
{
    std::string key = numberToText(version);
    std::erase(key, ' ');
    return key;
}
