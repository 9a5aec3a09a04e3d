/*
 * Turns values into the recovery store's typed text and back, and packs several of them into one
 * serialized string of escaped, terminated entries. appendRecoveryField escapes the encoded text
 * so that GETVALUE can find where each entry ends. GETVALUE then unescapes the entry, cuts it off
 * the front and decodes it, so entries must be read back in the order they were appended.
 */
#include "data/RecoveryValues.h"

#include "common/Dates.h"

#include <cstdlib>

using namespace RecoveryValueWords;

std::string encodeRecoveryValue(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Text:
        return std::string("C") + separator + value.text();
    case Value::Type::Number:
        return std::string("N") + separator + numberToText(value.number());
    case Value::Type::Date:
        return std::string("D") + separator + DTOC(value.date());
    case Value::Type::Logical:
        return std::string("L") + separator + std::string(value.logical() ? trueWord : falseWord);
    default:
        return std::string(emptyCell);
    }
}

Value decodeRecoveryValue(std::string_view stored)
{
    if (stored.empty() || stored == emptyCell)
        return {};
    // A text without a type letter and a colon comes back unchanged as text, e.g. "abc".
    if (stored.size() < 2 || stored[1] != separator)
        return std::string(stored);
    const std::string text(stored.substr(2));
    switch (stored[0]) {
    case 'N':
        return std::strtod(text.c_str(), nullptr);
    case 'D':
        return CTOD(text);
    case 'L':
        return text == trueWord;
    default:
        return text;
    }
}

void appendRecoveryField(std::string &fields, const Value &value)
{
    for (char ch : encodeRecoveryValue(value)) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        // Escaping each '~' means "~~" never appears unescaped inside an entry: "C:a~b" is written
        // as "C:a\~b~~".
        if (ch == '\\' || ch == '~') {
            fields += '\\';
            fields += ch;
        } else if (byte < 32) {
            static const char digits[] = "0123456789ABCDEF";
            fields += "\\x";
            fields += digits[byte >> 4];
            fields += digits[byte & 15];
        } else {
            fields += ch;
        }
    }
    fields += terminator;
}

Value GETVALUE(std::string &fields)
{
    if (fields.empty())
        return {};
    std::string entry;
    size_t at = 0;
    while (at < fields.size()) {
        const char ch = fields[at];
        if (ch == '\\' && at + 1 < fields.size()) {
            if (fields[at + 1] == 'x' && at + 3 < fields.size()) {
                entry += char(std::strtol(fields.substr(at + 2, 2).c_str(), nullptr, 16));
                at += 4;
            } else {
                entry += fields[at + 1];
                at += 2;
            }
            continue;
        }
        // Only an unescaped "~~" ends the entry, because escaped characters were already consumed
        // by the branch above.
        if (fields.compare(at, terminator.size(), terminator) == 0) {
            at += terminator.size();
            break;
        }
        entry += ch;
        ++at;
    }
    fields.erase(0, at);
    return decodeRecoveryValue(entry);
}
