/*
 * Turns a Value into expression-language source text that reads back as the same value. Text goes
 * into plain double quotes when it can, otherwise into the escaped e"..." form. Numbers get the
 * shortest decimal that reads back as the same double, written without an exponent and in
 * brackets. Dates are written as CTOD of their DTOC text, and timestamps go inside t"...".
 */
#include "listings/ExpressionLiteral.h"

#include "common/Dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string textLiteral(const std::string &text)
{
    // A text is plain only with no double quote, no backslash and no byte below 0x20. For example,
    // a'b becomes "a'b", because a single quote is harmless inside double quotes.
    const bool plain = text.find_first_of("\"\\") == std::string::npos &&
                       std::find_if(text.begin(), text.end(), [](char c) {
                           return static_cast<unsigned char>(c) < 0x20;
                       }) == text.end();
    if (plain)
        return '"' + text + '"';
    std::string out = "e\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // "\xHH" plus its terminating zero needs five bytes, so a tab (0x09) becomes \x09.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else
            out += c;
    }
    return out + '"';
}

// The shortest decimal text that reads back as the same double.
std::string numberLiteral(double number)
{
    char buffer[400];
    // Tries 15, 16, then 17 significant digits and stops at the first that reads back exactly. For
    // example, 0.1 already matches at 15 as "0.1"; if none matches, the 17-digit text is kept.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
        if (std::strtod(buffer, nullptr) == number)
            break;
    }
    std::string text = buffer;
    // The language has no exponent: write such numbers out in full.
    if (text.find_first_of("eE") != std::string::npos) {
        // For example, 1e20 becomes 100000000000000000000 through "%.0f", and 1e-5 gets forty
        // decimals. The 400-byte buffer holds even the largest double written out in full.
        std::snprintf(buffer, sizeof buffer, std::fabs(number) >= 1 ? "%.0f" : "%.40f", number);
        text = buffer;
    }
    return "(" + text + ")";
}

}  // namespace

std::string expressionLiteral(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Text: return textLiteral(value.text());
    case Value::Type::Number: return numberLiteral(value.number());
    case Value::Type::Date: return "CTOD(" + textLiteral(DTOC(value.date())) + ")";
    case Value::Type::Timestamp: return "t\"" + timestampToSql(value.timestamp()) + "\"";
    case Value::Type::Logical: return value.logical() ? ".T." : ".F.";
    // Any other type, None included, gives the empty text.
    default: return {};
    }
}
