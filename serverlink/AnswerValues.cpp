/*
 * Turns the texts of gateway answers into Values: numbers, dates or timestamps, bytes from
 * hexadecimal, and the rows of a Data text. rows cuts the text into pieces at each "]" and each
 * piece, after its "A[", at every ","; embedded then picks a decoder by a piece's first letter
 * after dropping its two delimiters. Each decoder checks the whole form before reading and calls
 * unreadable, which throws an ErrorObject, instead of keeping part of a value.
 */
#include "serverlink/AnswerValues.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "common/HexText.h"
#include "common/TextProcs.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The C locale, so that strtod reads "." as the decimal point whatever the program's locale.
locale_t numberLocale()
{
    // Made on the first call and kept for the rest of the run; strtod_l takes this locale instead
    // of the process one.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Gives -1 when a character is not a digit or the text ends before at + count, e.g.
// digitsAt("1234-5", 5, 2) reads '5', finds the text over, and returns -1.
int digitsAt(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count && i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return at + count <= text.size() ? value : -1;
}

Date dateOf(std::string_view text)
{
    // The fields sit at fixed places of YYYY-MM-DD; a missing or non-digit field gives -1, and so
    // the empty Date.
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (year <= 0 || month <= 0 || day <= 0 || !isValidDate(year, month, day))
        return {};
    return makeDate(year, month, day);
}

[[noreturn]] void unreadable(std::string_view text)
{
    // At most 40 characters of the value go into the message, then "...".
    std::string shown(text.substr(0, 40));
    if (text.size() > 40)
        shown += "...";
    throw ErrorObject("WEBDB", 0,
                      "La respuesta del servidor no es válida (valor ilegible: \""_ansi + shown +
                          "\"). Vuelva a intentarlo; si se repite, avise al servicio técnico."_ansi,
                      "WEBDB:XmlCast");
}

// Digits with an optional sign, decimals and exponent: what the server writes for a number.
bool isNumberText(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            ++digits;
    // Digits before and after "." are counted together, so ".5" and "5." pass while "." or "-"
    // alone fail.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        size_t exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            ++exponent;
        // An exponent must have a digit: "1e" and "1e+" fail.
        if (exponent == 0)
            return false;
    }
    return i == text.size();
}

// "YYYY-MM-DD", then optionally " HH:MM:SS" and a fraction: each part digits only.
bool isDateText(std::string_view text)
{
    static const std::string_view shape = "0000-00-00 00:00:00";
    // Sizes allowed: 10 (a date), 19 (with a time), or over 20 with "." at index 19 (a fraction);
    // a bare trailing "." (size 20) fails.
    if (text.size() != 10 && text.size() != 19 && !(text.size() > 20 && text[19] == '.'))
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Past the shape, index 19 must be "." and every later character a digit.
        const char expected = i < shape.size() ? shape[i] : i == 19 ? '.' : '0';
        if (expected == '0' ? !isDigit(text[i]) : text[i] != expected)
            return false;
    }
    return true;
}

// "YYYY-MM-DD HH:MM:SS.FFF"; missing time parts count as 0.
Value timestampOf(std::string_view text)
{
    const Date date = dateOf(text);
    if (date.isEmpty())
        return date;
    const int hour = std::max(digitsAt(text, 11, 2), 0), minute = std::max(digitsAt(text, 14, 2), 0),
              second = std::max(digitsAt(text, 17, 2), 0);
    int msec = 0;
    if (text.size() > 20 && text[19] == '.') {
        // The fraction is padded or cut to three digits: ".5" gives 500 ms, ".123456" gives 123.
        char fraction[3] = {'0', '0', '0'};
        for (size_t i = 0; i < 3 && 20 + i < text.size(); ++i)
            fraction[i] = text[20 + i];
        msec = std::max(digitsAt(std::string_view(fraction, 3), 0, 3), 0);
    }
    return makeTimestamp(date, hour, minute, second, msec);
}

Value dateOrTimestamp(std::string_view text)
{
    if (text.empty())
        return Date();
    if (!isDateText(text))
        unreadable(text);
    // Only HH:MM:SS is compared, so a midnight time that carries a fraction also becomes a plain
    // Date.
    if (text.size() <= 10 || text.compare(11, 8, "00:00:00") == 0)
        return dateOf(text);
    return timestampOf(text);
}

}  // namespace

std::string hexToBytes(std::string_view hex)
{
    std::optional<std::string> bytes = fromHexText(hex);
    // fromHexText gives no value for text it cannot read.
    if (!bytes)
        unreadable(hex);
    return std::move(*bytes);
}

std::string bytesToHex(std::string_view bytes)
{
    return toHexText(bytes);
}

namespace AnswerValues {

double number(std::string_view text)
{
    if (text.empty())
        return 0;
    if (!isNumberText(text))
        unreadable(text);
    // The usual form (optional minus, digits, decimals) is read directly; from_chars rounds
    // as strtod does. The rest ("+", out of range) goes to strtod.
    if (!text.empty() && (isDigit(text[0]) || (text[0] == '-' && text.size() > 1 && isDigit(text[1])))) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    // strtod_l needs a terminated string, which a view does not promise.
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, numberLocale());
}

Value typed(std::string_view type, std::string_view text, bool tinyIntAsBoolean)
{
    if (type == "N")
        return number(text);
    // Only exactly 1 is true: "2" gives false.
    if (type == "L")
        return tinyIntAsBoolean ? Value(number(text) == 1) : Value(number(text));
    if (type == "D")
        return dateOrTimestamp(text);
    return Value(text);
}

Value embedded(std::string_view piece, bool tinyIntAsBoolean)
{
    if (piece.empty())
        return Value(std::string());
    // "C'4142'" (size 7) gives "4142"; a piece of three characters or fewer gives the empty text,
    // so "N''" is 0.
    const std::string_view text = piece.size() > 3 ? piece.substr(2, piece.size() - 3) : std::string_view();
    switch (piece[0]) {
    case 'N':
        return number(text);
    case 'L':
        return tinyIntAsBoolean ? Value(number(text) == 1) : Value(number(text));
    case 'C':
        return hexToBytes(text);
    case 'D':
        return dateOrTimestamp(text);
    default:
        return Value(text);
    }
}

std::string tooManyRowsText(size_t maxRows)
{
    return "El servidor ha enviado más filas de las pedidas (más de "_ansi + std::to_string(maxRows) +
           "): la respuesta no es válida y no se ha usado. Vuelva a intentarlo y, si se repite, avise al "
           "servicio técnico."_ansi;
}

Rows rows(std::string_view data, bool tinyIntAsBoolean, size_t maxRows)
{
    Rows rows;
    size_t columns = 0;
    for (size_t start = 0; start < data.size();) {
        size_t end = data.find(']', start);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view piece = data.substr(start, end - start);
        if (piece.find_first_not_of(" \t\r\n") == std::string_view::npos)
            break;
        const size_t opening = piece.find("A[");
        if (opening == std::string_view::npos)
            break;
        // Checked before the row is read: with maxRows 2, the third "A[" throws.
        if (rows.size() == maxRows)
            throw ErrorObject("WEBDB", 0, tooManyRowsText(maxRows), "WEBDB:XmlData");
        Row row;
        // Sized for the previous row's column count, the usual count for every row.
        row.reserve(columns);
        // "<=" lets an empty tail still yield a value: a piece "A[" (from "A[]") gives one empty
        // text, and "A[x," ends with an empty value.
        for (size_t from = opening + 2; from <= piece.size();) {
            size_t comma = piece.find(',', from);
            if (comma == std::string_view::npos)
                comma = piece.size();
            row.push_back(embedded(piece.substr(from, comma - from), tinyIntAsBoolean));
            from = comma + 1;
        }
        columns = row.size();
        rows.push_back(std::move(row));
        // Past the "]"; when none was found this ends the loop.
        start = end + 1;
    }
    return rows;
}

}  // namespace AnswerValues
