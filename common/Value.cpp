/*
 * Implements the dynamic value over a std::variant whose alternative index is the Type. The typed
 * accessors return the held alternative or the type's empty value, and dates and timestamps
 * convert into each other. Lists, hashes and objects are held through shared pointers, so copies
 * of a value see the same container. numberToText rounds a double to 15 significant digits and
 * writes the shortest text that reads back, without an exponent; toString uses it for numbers.
 * Equality compares the type first, then lists and hashes element by element.
 */
#include "common/Value.h"

#include "common/Dates.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

char Value::typeLetter() const
{
    // The array is indexed by the variant's alternative index, so its order must follow the
    // alternatives: none U, text C, number N, date D, timestamp T, logical L, list A, hash H,
    // object O, callback B.
    static const char letters[] = {'U', 'C', 'N', 'D', 'T', 'L', 'A', 'H', 'O', 'B'};
    return letters[m_data.index()];
}

std::string Value::text() const
{
    if (auto p = std::get_if<std::string>(&m_data))
        return *p;
    return {};
}

const std::string &Value::textRef() const
{
    // A static empty text lets a reference be returned for a value of another type.
    static const std::string empty;
    if (auto p = std::get_if<std::string>(&m_data))
        return *p;
    return empty;
}

double Value::number() const
{
    if (auto p = std::get_if<double>(&m_data))
        return *p;
    return 0.0;
}

::Date Value::date() const
{
    if (auto p = std::get_if<::Date>(&m_data))
        return *p;
    if (auto p = std::get_if<::Timestamp>(&m_data))
        return timestampDate(*p);
    return {};
}

::Timestamp Value::timestamp() const
{
    if (auto p = std::get_if<::Timestamp>(&m_data))
        return *p;
    if (auto p = std::get_if<::Date>(&m_data))
        return ::Timestamp{p->day * 86400000LL};
    return {};
}

bool Value::logical() const
{
    if (auto p = std::get_if<bool>(&m_data))
        return *p;
    return false;
}

std::shared_ptr<::List> Value::list() const
{
    if (auto p = std::get_if<std::shared_ptr<::List>>(&m_data))
        return *p;
    return {};
}

std::shared_ptr<::Hash> Value::hash() const
{
    if (auto p = std::get_if<std::shared_ptr<::Hash>>(&m_data))
        return *p;
    return {};
}

std::shared_ptr<::Object> Value::object() const
{
    if (auto p = std::get_if<std::shared_ptr<::Object>>(&m_data))
        return *p;
    return {};
}

::Callback Value::callback() const
{
    if (auto p = std::get_if<::Callback>(&m_data))
        return *p;
    return {};
}

Value Value::at(size_t index) const
{
    auto l = list();
    // A non-list value, or an index past the end, gives none.
    if (!l || index >= l->size())
        return {};
    return (*l)[index];
}

size_t Value::size() const
{
    if (auto l = list())
        return l->size();
    if (auto h = hash())
        return h->size();
    if (isText())
        return std::get<std::string>(m_data).size();
    return 0;
}

bool Value::isEmpty() const
{
    switch (type()) {
    case Type::None:
        return true;
    case Type::Text:
        // Blank means only spaces, tabs, CR and LF; a text holding any other character is not
        // empty.
        return std::get<std::string>(m_data).find_first_not_of(" \t\r\n") == std::string::npos;
    case Type::Number:
        return number() == 0.0;
    case Type::Date:
        return date().isEmpty();
    case Type::Timestamp:
        return timestamp().msec == 0;
    case Type::Logical:
        return !logical();
    case Type::List:
        // A null list or hash pointer counts as empty.
        return !list() || list()->empty();
    case Type::Hash:
        return !hash() || hash()->empty();
    case Type::Object:
        return !object();
    case Type::Callback:
        return !callback();
    }
    return true;
}

namespace {

// Scientific text ("-1.23456e+06") written out in plain notation ("-1234560").
std::string plainNotation(std::string_view scientific)
{
    // Expects scientific text with one digit before the point: for "-1.23456e+06" the exponent is
    // 6 and the digits are 123456, and point 7 lies past them, so one zero is appended to give
    // "-1234560".
    const size_t mark = scientific.find('e');
    const int exponent = std::atoi(std::string(scientific.substr(mark + 1)).c_str());
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (char c : scientific.substr(0, mark))
        if (c >= '0' && c <= '9')
            digits += c;
    // For "1e-12" point is -11, giving "0." followed by eleven zeros and a 1; for "1.23456789e+06"
    // point 7 splits the digits into "1234567.89".
    const int point = exponent + 1;  // digits before the decimal point
    std::string text;
    if (point <= 0)
        text = "0." + std::string(size_t(-point), '0') + digits;
    else if (size_t(point) >= digits.size())
        text = digits + std::string(size_t(point) - digits.size(), '0');
    else
        text = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
    return negative ? "-" + text : text;
}

}  // namespace

std::string numberToText(double number)
{
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number < 0 ? "-Infinity" : "Infinity";
    // A double carries 15 significant decimal digits safely; the digits beyond them are
    // the noise of the binary fraction (1234567.89 is held as 1234567.889999999897...).
    char text[64];
    // %.14e writes 15 significant digits, and reading that text back rounds the value there:
    // 1234567.89 gives 1.23456789000000e+06, which reads back as 1234567.89.
    std::snprintf(text, sizeof text, "%.14e", number);
    double rounded = std::strtod(text, nullptr);
    // Negative zero also compares equal to 0.0, so it is written "0".
    if (rounded == 0.0)
        return "0";
    // From 1.797693134862315e308 on, 15 digits round past the largest double: those few
    // values are written with the digits that read back as themselves.
    if (std::isinf(rounded))
        rounded = number;
    // The fewest digits that read back as that value.
    const auto written = std::to_chars(text, text + sizeof text, rounded, std::chars_format::scientific);
    return plainNotation(std::string_view(text, size_t(written.ptr - text)));
}

std::string Value::toString() const
{
    switch (type()) {
    case Type::None:
        return "NIL";
    case Type::Text:
        return std::get<std::string>(m_data);
    case Type::Number:
        return numberToText(number());
    case Type::Date:
        return DTOC(date());
    case Type::Timestamp:
        return TTOC(timestamp());
    case Type::Logical:
        return logical() ? ".T." : ".F.";
    case Type::List:
        return "{...}";
    case Type::Hash:
        return "{=>}";
    case Type::Object:
        return "{ Object }";
    case Type::Callback:
        return "{|| ... }";
    }
    return {};
}

Value Value::call(const std::vector<Value> &args) const
{
    // A non-callback value or an empty callback gives none.
    if (auto f = callback())
        return f(args);
    return {};
}

bool Value::operator==(const Value &other) const
{
    // Values of different types are never equal, so the number 1 does not equal the text "1".
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::List: {
        auto a = list(), b = other.list();
        // The same shared container, or two null pointers, is equal without walking the elements.
        if (a == b)
            return true;
        if (!a || !b || a->size() != b->size())
            return false;
        for (size_t i = 0; i < a->size(); ++i)
            if (!((*a)[i] == (*b)[i]))
                return false;
        return true;
    }
    case Type::Hash: {
        auto a = hash(), b = other.hash();
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        // std::map equality compares keys and then values with this operator, so nested values are
        // compared deeply.
        return *a == *b;
    }
    case Type::Callback:
        // A callback is never equal, even to itself, since std::function offers no comparison of
        // two functions.
        return false;
    case Type::None:
        return true;
    case Type::Text:
        return textRef() == other.textRef();
    case Type::Number:
        // Compared as doubles, so NaN is unequal to itself.
        return number() == other.number();
    case Type::Date:
        return date() == other.date();
    case Type::Timestamp:
        return timestamp() == other.timestamp();
    case Type::Logical:
        return logical() == other.logical();
    case Type::Object:
        // Objects are equal only when both values point to the same object.
        return object() == other.object();
    }
    return false;
}
