#include "common/Value.h"

#include "common/Dates.h"

#include <cmath>
#include <cstdio>

char Value::typeLetter() const
{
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

std::string numberToText(double number)
{
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Up to 15 significant digits keeps what a double really holds.
    std::snprintf(buffer, sizeof buffer, "%.*f", 10, number);
    std::string s = buffer;
    if (std::fabs(number) >= 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", number), s = buffer;
    else {
        // Round to 15 significant digits, then strip trailing zeros.
        std::snprintf(buffer, sizeof buffer, "%.15g", number);
        double rounded = std::strtod(buffer, nullptr);
        std::snprintf(buffer, sizeof buffer, "%.10f", rounded);
        s = buffer;
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            if (!s.empty() && s.back() == '.')
                s.pop_back();
        }
    }
    if (s == "-0")
        s = "0";
    return s;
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
    if (auto f = callback())
        return f(args);
    return {};
}

bool Value::operator==(const Value &other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::List: {
        auto a = list(), b = other.list();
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
        return *a == *b;
    }
    case Type::Callback:
        return false;
    case Type::None:
        return true;
    case Type::Text:
        return text() == other.text();
    case Type::Number:
        return number() == other.number();
    case Type::Date:
        return date() == other.date();
    case Type::Timestamp:
        return timestamp() == other.timestamp();
    case Type::Logical:
        return logical() == other.logical();
    case Type::Object:
        return object() == other.object();
    }
    return false;
}
