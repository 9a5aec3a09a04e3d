/*
 * Formats a Value as text by a picture made of optional "@" function letters followed by a
 * template. parsePicture splits the two, and Transform sends the result to the formatter for the
 * value's type; timestamps ignore the picture, and unlisted types give the empty text. Function E
 * swaps decimal and thousands separators for numbers and writes dates day first. Z blanks a zero
 * number, R inserts template literals into text, and ! upper-cases text. displayText stands apart
 * and needs no picture.
 */
#include "common/Transform.h"

#include "common/Dates.h"
#include "common/NumberText.h"
#include "common/TextProcs.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {
struct Picture
{
    std::string functions;  // upper case, without "@"
    std::string templ;

    bool has(char function) const { return functions.find(function) != std::string::npos; }
};

Picture parsePicture(std::string_view picture)
{
    Picture p;
    if (picture.empty() || picture.front() != '@') {
        p.templ = picture;
        return p;
    }
    const size_t blank = picture.find(' ');
    // The function letters run from after "@" to the first blank: "@E 999.99" gives functions "E"
    // and template "999.99", while "@Z" alone gives no template.
    p.functions = UPPER(picture.substr(1, blank == std::string_view::npos ? blank : blank - 1));
    if (blank != std::string_view::npos)
        p.templ = picture.substr(blank + 1);
    return p;
}

bool isDigitPlace(char c)
{
    return c == '9' || c == '#';
}

std::string swapSeparators(std::string text)
{
    for (char &c : text)
        c = c == '.' ? ',' : c == ',' ? '.' : c;
    return text;
}

std::string formatNumber(double number, const Picture &picture)
{
    const bool european = picture.has('E');
    if (picture.templ.empty()) {
        const std::string text = defaultNumberText(number);
        if (picture.has('Z') && number == 0.0)
            return std::string(text.size(), ' ');
        return european ? swapSeparators(text) : text;
    }
    const std::string &templ = picture.templ;
    if (picture.has('Z') && number == 0.0)
        return std::string(templ.size(), ' ');

    // Digit places are counted on each side of the first point so that STR yields a text as wide
    // as the template's digits plus the point. That text is then consumed left to right, one
    // character per digit place and one for the point.
    int integerPlaces = 0, decimals = 0;
    const size_t point = templ.find('.');
    for (size_t i = 0; i < templ.size(); ++i)
        if (isDigitPlace(templ[i]))
            (point != std::string::npos && i > point ? decimals : integerPlaces)++;
    const int width = integerPlaces + (point != std::string::npos ? decimals + 1 : 0);
    const std::string digits = STR(number, width, decimals);

    std::string out;
    size_t next = 0;  // position in digits
    for (size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        if (isDigitPlace(c)) {
            out += next < digits.size() ? digits[next++] : ' ';
        } else if (c == '.' && i == point) {
            out += european ? ',' : '.';
            ++next;
        } else if (c == ',') {
            // A comma takes its look from what was written before it: after a digit it becomes a
            // separator, after a leading blank it stays blank, and a minus sign is moved right to
            // touch the digits. With "9,999" and 5, if STR gives "   5", the output is four blanks
            // and "5".
            const char before = out.empty() ? ' ' : out.back();
            if (before >= '0' && before <= '9')
                out += european ? '.' : ',';
            else if (before == '*')
                out += '*';
            else if (before == '-') {
                // Keep the sign against the first digit.
                out.back() = ' ';
                out += '-';
            } else
                out += ' ';
        } else {
            // Other template characters are copied without consuming any digits.
            out += c;
        }
    }
    return out;
}

bool isTextPlace(char c)
{
    switch (c) {
    case '9': case '#': case 'X': case 'x': case 'A': case 'a': case 'N': case 'n':
    case 'L': case 'l': case 'Y': case 'y': case '!':
        return true;
    }
    return false;
}

std::string formatText(const std::string &text, const Picture &picture)
{
    const bool upper = picture.has('!');
    if (picture.templ.empty())
        return upper ? UPPER(text) : text;
    const bool insertLiterals = picture.has('R');
    std::string out;
    size_t next = 0;
    for (char c : picture.templ) {
        if (isTextPlace(c)) {
            // Places past the end of the text take blanks.
            const char taken = next < text.size() ? text[next] : ' ';
            ++next;
            out += (upper || c == '!') ? UPPER(std::string(1, taken)) : std::string(1, taken);
        } else {
            // Without R a literal takes the place of a text character: "1234" in "99-99" gives
            // "12-4 ", and with R it gives "12-34".
            out += c;
            if (!insertLiterals)
                ++next;
        }
    }
    return out;
}

std::string formatDate(Date date, const Picture &picture)
{
    if (!picture.has('E'))
        return DTOC(date);
    // Only the E form is built here. The century setting picks four-digit or two-digit years, and
    // an empty date gives the blank pattern of that width.
    const bool century = dateSettings().century;
    if (date.isEmpty())
        return century ? "  /  /    " : "  /  /  ";
    const YMD parts = dateParts(date);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%0*d", parts.day, parts.month, century ? 4 : 2,
                  century ? parts.year : parts.year % 100);
    return buffer;
}

std::string formatLogical(bool value, const Picture &picture)
{
    // Only the template's first character matters: Y in either case gives Y or N, and anything
    // else gives T or F; function letters are ignored.
    const char first = picture.templ.empty() ? ' ' : char(std::toupper((unsigned char)picture.templ[0]));
    if (first == 'Y')
        return value ? "Y" : "N";
    return value ? "T" : "F";
}
}

std::string Transform(const Value &value, std::string_view pictureText)
{
    const Picture picture = parsePicture(pictureText);
    switch (value.type()) {
    case Value::Type::Number:
        return formatNumber(value.number(), picture);
    case Value::Type::Text:
        return formatText(value.text(), picture);
    case Value::Type::Date:
        return formatDate(value.date(), picture);
    case Value::Type::Timestamp:
        return TTOC(value.timestamp());
    case Value::Type::Logical:
        return formatLogical(value.logical(), picture);
    default:
        return {};
    }
}

std::string displayText(const Value &value)
{
    switch (value.type()) {
    case Value::Type::None:
        return {};
    case Value::Type::Number:
        // Uses the same default text as formatNumber with no template, but without any E or Z
        // handling.
        return defaultNumberText(value.number());
    default:
        return value.toString();
    }
}
