#pragma once
// General procedures on texts and values: zero-filled numbers, padding, first non-nil
// and non-empty values, case, wording and list texts. Texts are Windows-1252.
#include "common/AnsiLiteral.h"
#include "common/Value.h"

#include <string>
#include <string_view>

// The fixed words of these procedures.
namespace TextWords {
inline constexpr char fieldSeparator = '\t';  // between the elements of a list line
inline constexpr char lineSeparator = '\n';   // between the lines of a memo
// Characters of a word for CAMELCASE (37): letters, Spanish and Catalan accents included.
inline constexpr std::string_view wordCharacters =
    "abcdefghijklmnopqrstuvwxyzáéíóúàèòùñü"_ansi;
// Connecting words STRCAPITALIZE keeps in lower case.
inline constexpr std::string_view connectingWords[] = {"de", "la", "el", "en", "del", "para", "y", "los"};
inline constexpr std::string_view descendingMarker = " DESC";
inline constexpr char orderSeparator = ',';
inline constexpr char colourMarker = '#';
}

// Upper and lower case of Windows-1252 text (accented letters included), and of one character.
char upperChar(char c);
char lowerChar(char c);
std::string UPPER(std::string_view text);
std::string LOWER(std::string_view text);
std::string ALLTRIM(std::string_view text);
std::string RTRIM(std::string_view text);

// A number is written with STR(value, length, 0); the text is trimmed, filled on the left
// with fill and cut to its rightmost length characters (CEROS(-5, 3) = "0-5").
std::string CEROS(const Value &value, int length, std::string_view fill = "0");
// As CEROS, but a value that is not a text is written by the general conversion.
std::string CPADL(const Value &value, int length, std::string_view fill = " ");
// The text preceded by (width - length) / 2 copies of fill.
std::string CENTRA(std::string_view text, int width = 80, std::string_view fill = " ");

// The first value that is not nil, else nil.
Value IFNIL(const std::vector<Value> &values);
// The first value that is not empty, else the last one (nil without values).
Value IFEMPTY(const std::vector<Value> &values);
void SWAP(Value &a, Value &b);
// The empty text for nil, otherwise the general conversion.
std::string TOSTR(const Value &value);

// An empty list for an empty text, else the text split at each line separator.
List MEMOTOARRAY(std::string_view text);
// A list: its elements' texts joined by the field separator; anything else its text.
std::string ARRAYTOLINE(const Value &value);
// Every element through ARRAYTOLINE, joined by the line separator.
std::string ARRAYTOMEMO(const Value &lines);

// Lower case, with the first character of every word in upper case; trailing blanks removed.
std::string CAMELCASE(std::string_view text);
// Every word capitalised except the connecting words; single blanks between words.
std::string STRCAPITALIZE(std::string_view text);
// Marks every part of an SQL ordering as descending (brackets respected).
std::string DESCENDING(std::string_view ordering);
// "#RGB" or "#RRGGBB" to a colour value (red in the low byte); 0 for other lengths.
int HTMLTORGB(std::string_view colour);

// The value of one hexadecimal digit in either case; -1 for any other character.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// How often the character occurs in the text.
int STRCHARCOUNT(std::string_view text, char character);
// The name in double quotes when it holds a blank.
std::string FILESPACES(std::string_view fileName);
