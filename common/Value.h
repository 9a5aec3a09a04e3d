#pragma once
// The dynamic value of the runtime: none, text, number, date, timestamp, logical,
// list, hash, object and callback. Texts hold Windows-1252 bytes. Lists and hashes
// are shared by reference, as the runtime's arrays are.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class Value;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;
using List = std::vector<Value>;
using Hash = std::map<std::string, Value>;
using Callback = std::function<Value(const std::vector<Value> &)>;

// Day number: days since 1899-12-30 (day 0). The empty date is day -2415019
// (Julian day 0).
struct Date
{
    static constexpr int64_t emptyDay = -2415019;
    int64_t day = emptyDay;

    bool isEmpty() const { return day == emptyDay; }
    friend bool operator==(const Date &, const Date &) = default;
    friend auto operator<=>(const Date &, const Date &) = default;
};

// Timestamp: milliseconds since 1899-12-30 00:00:00.000, local time.
struct Timestamp
{
    int64_t msec = 0;
    friend bool operator==(const Timestamp &, const Timestamp &) = default;
    friend auto operator<=>(const Timestamp &, const Timestamp &) = default;
};

// Base of anything held as an object value (forms, data sources, error objects ...).
class Object
{
public:
    virtual ~Object() = default;
};

class Value
{
public:
    enum class Type { None, Text, Number, Date, Timestamp, Logical, List, Hash, Object, Callback };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const char *text) : m_data(std::string(text)) {}
    Value(std::string text) : m_data(std::move(text)) {}
    Value(std::string_view text) : m_data(std::string(text)) {}
    Value(double number) : m_data(number) {}
    Value(int number) : m_data(double(number)) {}
    Value(long number) : m_data(double(number)) {}
    Value(long long number) : m_data(double(number)) {}
    Value(unsigned number) : m_data(double(number)) {}
    Value(::Date date) : m_data(date) {}
    Value(::Timestamp stamp) : m_data(stamp) {}
    Value(bool logical) : m_data(logical) {}
    Value(List list) : m_data(std::make_shared<::List>(std::move(list))) {}
    Value(std::shared_ptr<::List> list) : m_data(std::move(list)) {}
    Value(Hash hash) : m_data(std::make_shared<::Hash>(std::move(hash))) {}
    Value(std::shared_ptr<::Hash> hash) : m_data(std::move(hash)) {}
    Value(std::shared_ptr<::Object> object) : m_data(std::move(object)) {}
    Value(::Callback callback) : m_data(std::move(callback)) {}

    Type type() const { return Type(m_data.index()); }
    // C N D T L A H O B U
    char typeLetter() const;

    bool isNil() const { return type() == Type::None; }
    bool isText() const { return type() == Type::Text; }
    bool isNumber() const { return type() == Type::Number; }
    bool isDate() const { return type() == Type::Date; }
    bool isTimestamp() const { return type() == Type::Timestamp; }
    bool isLogical() const { return type() == Type::Logical; }
    bool isList() const { return type() == Type::List; }
    bool isHash() const { return type() == Type::Hash; }
    bool isObject() const { return type() == Type::Object; }
    bool isCallback() const { return type() == Type::Callback; }

    // Typed access; a value of another type gives the type's empty value.
    std::string text() const;
    // The text held, without a copy (an empty text for a value of another type); valid
    // while the value lives unchanged.
    const std::string &textRef() const;
    double number() const;
    ::Date date() const;
    ::Timestamp timestamp() const;
    bool logical() const;
    std::shared_ptr<::List> list() const;
    std::shared_ptr<::Hash> hash() const;
    std::shared_ptr<::Object> object() const;
    ::Callback callback() const;

    // Element access of a list value (0-based); out of range gives none.
    Value at(size_t index) const;
    size_t size() const;

    // Empty: empty or all-blank text, zero, the empty date, false, an empty list or hash, none.
    bool isEmpty() const;

    // The general value-to-text conversion: none "NIL", logicals ".T." / ".F.",
    // numbers without trailing decimal zeros, dates in the program's date format.
    std::string toString() const;

    Value call(const std::vector<Value> &args = {}) const;

    // Same type and equal contents; lists and hashes compare element by element.
    bool operator==(const Value &other) const;

private:
    std::variant<std::monostate, std::string, double, ::Date, ::Timestamp, bool, std::shared_ptr<::List>,
                 std::shared_ptr<::Hash>, std::shared_ptr<::Object>, ::Callback>
        m_data;
};

// What a failed test shows of a value, a date or a timestamp: the type letter and the
// contents, texts quoted with their bytes above 127 escaped ("C:\"a\xF1o\"", "N:12.5",
// "D:2024-03-15", "A:{N:1, C:\"x\"}").
std::ostream &operator<<(std::ostream &out, const Value &value);
std::ostream &operator<<(std::ostream &out, const Date &date);
std::ostream &operator<<(std::ostream &out, const Timestamp &stamp);

// Number to text the way the general conversion writes it: the value rounded to 15
// significant digits, as the shortest decimal text that reads back as that, without
// exponent ("1234567.89", "0.000000000001", "100000000000000000000").
std::string numberToText(double number);
