/*
 * Formats and reads numbers as fixed-width text: STR rounds through roundHalfAway before printing,
 * and defaultNumberText picks STR's width and decimals from the number itself.
 */
#include "common/NumberText.h"

#include "common/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

double roundHalfAway(double number, int decimals)
{
    // NaN and infinities pass through unchanged.
    if (!std::isfinite(number))
        return number;
    const double scale = std::pow(10.0, decimals);
    // Writing the scaled value with 15 significant digits first takes away the binary
    // representation error, so 1.005 rounds to 1.01 as a person expects.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", number * scale);
    // Example: 2.675 * 100 is 267.4999…, printed as 267.5, and std::round takes halves away from
    // zero, giving 268 and so 2.68.
    return std::round(std::strtod(buffer, nullptr)) / scale;
}

std::string STR(double number, int width, int decimals)
{
    if (width <= 0)
        return {};
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(number))
        return std::string(size_t(width), '*');
    const double rounded = roundHalfAway(number, decimals);
    char buffer[400];
    // A rounded negative zero prints as "0.00", not "-0.00".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    std::string text = buffer;
    // Example: STR(-0.25, 4, 2) gives "-0.25", five characters, so the zero goes and "-.25" fits.
    if (int(text.size()) > width) {
        if (text.rfind("0.", 0) == 0)
            text.erase(0, 1);
        else if (text.rfind("-0.", 0) == 0)
            text.erase(1, 1);
    }
    if (int(text.size()) > width)
        return std::string(size_t(width), '*');
    return std::string(size_t(width) - text.size(), ' ') + text;
}

double VAL(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            number += c;
        else if (c == '.' && !point)
            point = true, number += c;
        else
            break;
    }
    // An empty or sign-only text converts to 0; a second point ends the number, so "1.2.3" gives
    // 1.2.
    return std::strtod(number.c_str(), nullptr);
}

std::string defaultNumberText(double number)
{
    if (std::isfinite(number) && number == std::floor(number))
        return STR(number, std::fabs(number) < 1e10 ? 10 : 20, 0);
    const std::string plain = numberToText(number);
    const size_t point = plain.find('.');
    // Decimals follow the plain text's digits after the point, at least 2: three digits give
    // STR(number, 14, 3).
    int decimals = point == std::string::npos ? 0 : int(plain.size() - point - 1);
    if (decimals < 2)
        decimals = 2;
    return STR(number, 11 + decimals, decimals);
}
