/*
 * Writes dates, timestamps and Values to streams in a readable form. A Value prints as its type
 * letter, a colon and its contents. Text and hash keys go through printText, and lists and hashes
 * print their elements recursively inside braces. Other types fall back to toString.
 */
#include "common/Value.h"

#include "common/Dates.h"

#include <cstdio>
#include <ostream>

namespace {

// The bytes of a Windows-1252 text as they can be read anywhere: quoted, with control
// characters, quotes, backslashes and bytes above 127 as escapes.
void printText(std::ostream &out, const std::string &text)
{
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[5];
            // The buffer of five holds a backslash, an x, two hex digits and the terminator, so
            // byte 0xE9 prints as \xE9.
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out << escape;
        } else {
            out << c;
        }
    }
    out << '"';
}

}  // namespace

std::ostream &operator<<(std::ostream &out, const Date &date)
{
    if (date.isEmpty())
        return out << "empty date";
    const std::string digits = DTOS(date);
    // The digit string is cut at offsets 4 and 6, so eight digits 12345678 print as 1234-56-78.
    return out << digits.substr(0, 4) << '-' << digits.substr(4, 2) << '-' << digits.substr(6, 2);
}

std::ostream &operator<<(std::ostream &out, const Timestamp &stamp)
{
    return out << TTOC(stamp);
}

std::ostream &operator<<(std::ostream &out, const Value &value)
{
    out << value.typeLetter() << ':';
    switch (value.type()) {
    case Value::Type::Text:
        printText(out, value.textRef());
        break;
    case Value::Type::Date:
        out << value.date();
        break;
    case Value::Type::Timestamp:
        out << value.timestamp();
        break;
    case Value::Type::List: {
        out << '{';
        // The separator starts empty, so two elements print as {a, b} with no leading comma.
        const char *separator = "";
        for (const Value &element : *value.list()) {
            out << separator << element;
            separator = ", ";
        }
        out << '}';
        break;
    }
    case Value::Type::Hash: {
        out << '{';
        const char *separator = "";
        for (const auto &[key, element] : *value.hash()) {
            out << separator;
            // Keys are quoted and escaped like text values, so a key holding a quote cannot break
            // the layout.
            printText(out, key);
            out << " => " << element;
            separator = ", ";
        }
        out << '}';
        break;
    }
    default:
        out << value.toString();
        break;
    }
    return out;
}
