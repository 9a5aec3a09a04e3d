/*
 * Text helpers over Windows-1252 bytes and Value items: case mapping, blank trimming, left
 * filling, choosing values, list texts, word capitalisation, SQL orderings and colours. padAndCut
 * serves CEROS and CPADL. upperChar and lowerChar serve UPPER, LOWER, CAMELCASE and STRCAPITALIZE,
 * so a change to them reaches all of these.
 */
#include "common/TextProcs.h"

#include "common/NumberText.h"

#include <algorithm>

namespace {
// Fill is added once per missing character, so a multi-character fill overshoots and the final cut
// keeps the rightmost length characters: "5" with length 3 and fill "ab" gives "abab5" and then
// "ab5".
std::string padAndCut(std::string text, int length, std::string_view fill)
{
    if (length <= 0)
        return {};
    text = ALLTRIM(text);
    if (int(text.size()) < length && !fill.empty()) {
        std::string prefix;
        for (int i = int(text.size()); i < length; ++i)
            prefix += fill;
        text = prefix + text;
    }
    if (int(text.size()) > length)
        text.erase(0, text.size() - size_t(length));
    return text;
}

bool isConnectingWord(std::string_view word)
{
    for (auto w : TextWords::connectingWords)
        if (w == word)
            return true;
    return false;
}
}

char upperChar(char character)
{
    // The cast makes bytes above 0x7F compare as 128 to 255 rather than as negative values.
    const auto c = (unsigned char)character;
    if (c >= 'a' && c <= 'z')
        return char(c - 32);
    // In this block upper and lower letters differ by 32. 0xF7 is left out here, as 0xD7 is in
    // lowerChar, which keeps the two mappings inverse.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return char(c - 32);
    switch (c) {
    case 0x9A: return char(0x8A);  // s caron
    case 0x9C: return char(0x8C);  // oe
    case 0x9E: return char(0x8E);  // z caron
    case 0xFF: return char(0x9F);  // y diaeresis
    }
    return character;
}

char lowerChar(char character)
{
    const auto c = (unsigned char)character;
    if (c >= 'A' && c <= 'Z')
        return char(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return char(c + 32);
    switch (c) {
    case 0x8A: return char(0x9A);
    case 0x8C: return char(0x9C);
    case 0x8E: return char(0x9E);
    case 0x9F: return char(0xFF);
    }
    return character;
}

std::string UPPER(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = upperChar(c);
    return out;
}

std::string LOWER(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerChar(c);
    return out;
}

std::string ALLTRIM(std::string_view text)
{
    // Only blanks are trimmed; tabs and line ends stay.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string RTRIM(std::string_view text)
{
    const size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string CEROS(const Value &value, int length, std::string_view fill)
{
    if (value.isNumber())
        return padAndCut(STR(value.number(), length, 0), length, fill);
    // Non-text values go through TOSTR, so nil yields a text made only of fill.
    return padAndCut(value.isText() ? value.text() : TOSTR(value), length, fill);
}

std::string CPADL(const Value &value, int length, std::string_view fill)
{
    return padAndCut(value.isText() ? value.text() : value.toString(), length, fill);
}

std::string CENTRA(std::string_view text, int width, std::string_view fill)
{
    std::string out;
    // Uses integer division, adds no fill after the text and none when the text is wider: width 80
    // and a 10-character text give 35 fills.
    for (int i = 0; i < (width - int(text.size())) / 2; ++i)
        out += fill;
    return out + std::string(text);
}

Value IFNIL(const std::vector<Value> &values)
{
    for (const Value &v : values)
        if (!v.isNil())
            return v;
    return {};
}

Value IFEMPTY(const std::vector<Value> &values)
{
    for (const Value &v : values)
        if (!v.isEmpty())
            return v;
    // When every value is empty the last one is returned, not nil.
    return values.empty() ? Value() : values.back();
}

void SWAP(Value &a, Value &b)
{
    std::swap(a, b);
}

std::string TOSTR(const Value &value)
{
    return value.isNil() ? std::string() : value.toString();
}

List MEMOTOARRAY(std::string_view text)
{
    List lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(TextWords::lineSeparator, start);
        // When end is npos, substr takes the rest; a trailing separator therefore gives a final
        // empty line, so "a\n" gives {"a", ""}.
        lines.emplace_back(std::string(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string ARRAYTOLINE(const Value &value)
{
    if (!value.isList())
        return TOSTR(value);
    std::string line;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i)
            line += TextWords::fieldSeparator;
        line += TOSTR(value.at(i));
    }
    return line;
}

std::string ARRAYTOMEMO(const Value &lines)
{
    std::string memo;
    // isList sits in the loop condition, so a value that is not a list gives the empty text.
    for (size_t i = 0; i < lines.size() && lines.isList(); ++i) {
        if (i)
            memo += TextWords::lineSeparator;
        memo += ARRAYTOLINE(lines.at(i));
    }
    return memo;
}

std::string CAMELCASE(std::string_view text)
{
    std::string out = LOWER(text);
    bool previousInWord = false;
    for (char &c : out) {
        const bool inWord = TextWords::wordCharacters.find(c) != std::string_view::npos;
        // Digits and other characters outside wordCharacters end a word, so "2nd" becomes "2Nd".
        if (inWord && !previousInWord)
            c = upperChar(c);
        previousInWord = inWord;
    }
    return RTRIM(out);
}

std::string STRCAPITALIZE(std::string_view text)
{
    const std::string lower = LOWER(text);
    std::string out;
    size_t start = 0;
    // Running up to and including size handles the word after the last blank. Empty pieces from
    // repeated, leading or trailing blanks are dropped. Connecting words stay lower case even when
    // first: "DE LA CASA" gives "de la Casa".
    while (start <= lower.size()) {
        size_t end = lower.find(' ', start);
        if (end == std::string::npos)
            end = lower.size();
        std::string word = lower.substr(start, end - start);
        if (!word.empty()) {
            if (!isConnectingWord(word))
                word[0] = upperChar(word[0]);
            if (!out.empty())
                out += ' ';
            out += word;
        }
        start = end + 1;
    }
    return out;
}

std::string DESCENDING(std::string_view ordering)
{
    std::string out;
    int depth = 0;
    // Separators inside brackets are passed over: "a, f(b,c)" gives "a DESC, f(b,c) DESC".
    for (char c : ordering) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == TextWords::orderSeparator && depth == 0)
            out += TextWords::descendingMarker;
        out += c;
    }
    return out + std::string(TextWords::descendingMarker);
}

int HTMLTORGB(std::string_view colour)
{
    if (!colour.empty() && colour.front() == TextWords::colourMarker)
        colour.remove_prefix(1);
    // A character that is not a hexadecimal digit counts as 0.
    auto digit = [&](size_t i) { return std::max(0, hexDigitValue(colour[i])); };
    if (colour.size() == 3)
        return digit(0) + digit(1) * 256 + digit(2) * 65536;
    if (colour.size() == 6)
        return (digit(0) * 16 + digit(1)) + (digit(2) * 16 + digit(3)) * 256 + (digit(4) * 16 + digit(5)) * 65536;
    return 0;
}

int STRCHARCOUNT(std::string_view text, char character)
{
    return int(std::count(text.begin(), text.end(), character));
}

std::string FILESPACES(std::string_view fileName)
{
    // Only a blank triggers quoting; the name is not checked for quotes it already has.
    if (fileName.find(' ') != std::string_view::npos)
        return "\"" + std::string(fileName) + "\"";
    return std::string(fileName);
}
