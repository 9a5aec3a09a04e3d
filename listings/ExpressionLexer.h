#pragma once
// Splits an expression text into tokens. Texts are Windows-1252.
//
// Literals: numbers (12, 9.50, .5), texts in single or double quotes (no escapes inside),
// the escaped text e"..." (\\ \" and \xHH, so any text can be written), the logicals
// .T. and .F., and the timestamp t"YYYY-MM-DD" or t"YYYY-MM-DD HH:MM:SS".
// Operators: + - * / ( ) , = == != <> < <= > >= .AND. .OR. .NOT.
// With listing references on, ":name" (name of letters, digits and ".") and "#k" / "#"
// outside quotes are reference tokens; a ":" after a letter or digit, or a name directly
// followed by "(", is not a reference and makes the text invalid.
#include "common/Value.h"

#include <string>
#include <string_view>
#include <vector>

enum class TokenKind {
    Number, Text, Logical, Stamp, Name, FieldRef, ColumnRef,
    Plus, Minus, Star, Slash, LParen, RParen, Comma,
    Equal, ExactEqual, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Or, Not, End
};

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;   // name, text literal, field reference name
    double number = 0;  // number literal; column number of a column reference (0 = own column)
    Value value;        // logical and timestamp literals
    size_t position = 0;
};

// Raises ExpressionError for a character or literal the language does not know.
std::vector<Token> lexExpression(std::string_view text, bool listingReferences);
