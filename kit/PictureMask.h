#pragma once
// The editing side of a picture: "@" and function letters, a blank, then a template.
//
// Functions: "!" upper-case letters, "R" template literals are shown but not kept in the
// value, "E" European numbers (decimal comma, point between thousands), "Z" zero shows
// blank, "K" the first key clears the field (the edit control applies it).
// Template: "9" digit (and sign in numbers), "#" digit, blank or sign, "A" letter, "N" letter
// or digit, "X" anything, "!" anything in upper case, "L" T/F/Y/N, "Y" Y/N; in numbers "."
// marks the decimals and "," a thousands separator; any other character is a literal.
// Without a template a text is edited freely, a number as digits with one decimal mark and
// a date on the date format's template.
#include "common/Value.h"

#include <string>

class PictureMask
{
public:
    PictureMask() = default;
    // type is the value's letter: C text, N number, D date, L logical.
    PictureMask(const std::string &picture, char type);

    char type() const { return m_type; }
    const std::string &functions() const { return m_functions; }
    const std::string &mask() const { return m_mask; }
    bool hasFunction(char letter) const;
    // No template: free editing.
    bool isFree() const { return m_mask.empty(); }

    bool isEditable(int position) const;
    // The character to store when ch is typed at position, or 0 when it is refused.
    char accept(int position, char ch) const;
    int firstEditable() const;
    // The next editable position after (or the previous before) position; -1 when none.
    int nextEditable(int position) const;
    int previousEditable(int position) const;
    // The decimal mark's position in a number template (-1 when none).
    int decimalPosition() const;
    char decimalMark() const;

    // The edit text of a value; the value of an edit text.
    std::string format(const Value &value) const;
    Value parse(const std::string &text) const;
    // The edit text with every slot blank (the decimal mark stays): an empty field.
    std::string blank() const;
    // The text to show while not editing ("Z" blanks a zero).
    std::string display(const Value &value) const;

    // A number text right-justified into the integer part after typing the decimal mark.
    std::string justifyInteger(const std::string &text) const;

private:
    std::string formatNumber(double number) const;

    char m_type = 'C';
    std::string m_functions;
    std::string m_mask;
};
