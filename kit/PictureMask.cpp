/*
 * Turns a picture string into function letters and a template, then uses them to decide which
 * positions of an edit text can be typed, what each position takes, and how a Value converts to
 * and from its edit text. The constructor must run first: it splits off the "@" part and gives
 * dates the date format's template when none is given. accept, nextEditable and previousEditable
 * drive keystroke editing, while format, parse, blank, display and justifyInteger convert between
 * values and text. With a template, number and text results have the template's length.
 */
#include "kit/PictureMask.h"

#include "common/Dates.h"
#include "common/TextProcs.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Slots valid in every template; "$" and "*" count as slots only in number templates, where they
// also fill the unused leading places.
bool isTemplateChar(char c, char type)
{
    switch (c) {
    case '9': case '#': case 'A': case 'N': case 'X': case '!': case 'L': case 'Y': return true;
    case '$': case '*': return type == 'N';
    default: return false;
    }
}

// Accepts ASCII letters, every byte from 0xC0 up, and a fixed set of single byte values below it,
// for the "A" and "N" slots.
bool isLetter(char c)
{
    const auto u = (unsigned char)c;
    return std::isalpha(u) || u >= 0xC0 || u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C ||
           u == 0x9E || u == 0x9F;
}

char upper(char c)
{
    return upperChar(c);
}

// Each letter of the date format becomes a "9" slot and each separator stays a literal, so
// "dd/mm/yyyy" gives "99/99/9999".
std::string dateTemplate()
{
    std::string mask;
    for (char c : dateSettings().format)
        mask += std::isalpha((unsigned char)c) ? '9' : c;
    return mask;
}

}  // namespace

PictureMask::PictureMask(const std::string &picture, char type) : m_type(type)
{
    std::string rest = picture;
    // Function letters run from after "@" up to the first blank; "@R! (999)" gives functions "R!"
    // and template "(999)". With no blank the whole rest is functions and the template stays
    // empty, which means free editing.
    if (!rest.empty() && rest[0] == '@') {
        const size_t blank = rest.find(' ');
        m_functions = rest.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
        // Upper-cased so hasFunction matches lower-case letters in the picture too.
        for (char &c : m_functions)
            c = upper(c);
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    }
    m_mask = rest;
    // Only dates get a default template; text and numbers without one stay free.
    if (m_mask.empty() && m_type == 'D')
        m_mask = dateTemplate();
}

bool PictureMask::hasFunction(char letter) const
{
    return m_functions.find(letter) != std::string::npos;
}

bool PictureMask::isEditable(int position) const
{
    // Positions outside the template, including -1, are never editable.
    return position >= 0 && position < int(m_mask.size()) && isTemplateChar(m_mask[position], m_type);
}

char PictureMask::accept(int position, char ch) const
{
    const bool allUpper = hasFunction('!');
    // In free mode a number takes only digits, "-" and the current decimal mark, so "+" and blanks
    // are refused; other types take anything, upper-cased under "!".
    if (isFree()) {
        if (m_type == 'N')
            return (std::isdigit((unsigned char)ch) || ch == '-' || ch == decimalMark()) ? ch : 0;
        return allUpper ? upper(ch) : ch;
    }
    if (!isEditable(position))
        return 0;
    const char slot = m_mask[position];
    const auto u = (unsigned char)ch;
    // The "!" slot upper-cases whatever is typed, with or without the "!" function; "L" also takes
    // "S" and "Y" takes "S", both stored upper-cased.
    switch (slot) {
    case '9':
        return std::isdigit(u) || (m_type == 'N' && (ch == '-' || ch == '+')) ? ch : 0;
    case '#': case '$': case '*':
        return std::isdigit(u) || ch == ' ' || ch == '-' || ch == '+' ? ch : 0;
    case 'A':
        return isLetter(ch) ? (allUpper ? upper(ch) : ch) : 0;
    case 'N':
        return isLetter(ch) || std::isdigit(u) ? (allUpper ? upper(ch) : ch) : 0;
    case '!':
        return upper(ch);
    case 'L': {
        const char c = upper(ch);
        return c == 'T' || c == 'F' || c == 'Y' || c == 'N' || c == 'S' ? c : 0;
    }
    case 'Y': {
        const char c = upper(ch);
        return c == 'Y' || c == 'N' || c == 'S' ? c : 0;
    }
    // "X" slots land here and take any character.
    default:
        return allUpper ? upper(ch) : ch;
    }
}

int PictureMask::firstEditable() const
{
    return nextEditable(-1);
}

int PictureMask::nextEditable(int position) const
{
    for (int i = position + 1; i < int(m_mask.size()); ++i)
        if (isEditable(i))
            return i;
    return -1;
}

int PictureMask::previousEditable(int position) const
{
    // Clamping to the template's length lets a cursor past the end find the last slot.
    for (int i = std::min(position, int(m_mask.size())) - 1; i >= 0; --i)
        if (isEditable(i))
            return i;
    return -1;
}

int PictureMask::decimalPosition() const
{
    if (m_type != 'N')
        return -1;
    const size_t dot = m_mask.find('.');
    return dot == std::string::npos ? -1 : int(dot);
}

char PictureMask::decimalMark() const
{
    return hasFunction('E') ? ',' : '.';
}

std::string PictureMask::formatNumber(double number) const
{
    const bool european = hasFunction('E');
    if (isFree()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.10g", number);
        std::string text = buffer;
        if (european)
            for (char &c : text)
                if (c == '.')
                    c = ',';
        return text;
    }
    // Counts the decimal slots after ".", e.g. 2 for "999.99", to scale the number to a whole
    // count of its smallest unit.
    const int dot = decimalPosition();
    int decimals = 0;
    if (dot >= 0)
        for (size_t i = dot + 1; i < m_mask.size(); ++i)
            if (isTemplateChar(m_mask[i], 'N'))
                ++decimals;
    const double rounded = std::round(std::fabs(number) * std::pow(10.0, decimals));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    std::string digits = buffer;
    // Pads with zeros until there is at least one integer digit: 0.05 with two decimals rounds to
    // "5", which becomes "005", integer "0" and decimals "05".
    while (int(digits.size()) <= decimals)
        digits.insert(digits.begin(), '0');
    std::string integerDigits = digits.substr(0, digits.size() - decimals);
    std::string decimalDigits = digits.substr(digits.size() - decimals);
    // A value that rounds to zero gets no sign, so -0.001 with two decimals shows as zero.
    const bool negative = number < 0 && rounded != 0;

    std::string result = m_mask;
    // Decimal part, left to right.
    if (dot >= 0) {
        size_t next = 0;
        for (size_t i = dot + 1; i < result.size(); ++i)
            if (isTemplateChar(m_mask[i], 'N'))
                result[i] = decimalDigits[next++];
        result[dot] = european ? ',' : '.';
    }
    // Integer part, right to left; separators only between digits.
    const int end = dot >= 0 ? dot : int(result.size());
    int next = int(integerDigits.size()) - 1;
    bool signPlaced = !negative;
    bool overflow = false;
    // Fills integer slots from the right. For "999.99" and -3.456: decimals "46", then "3", then
    // the sign in the next free slot, then blank, giving " -3.46"; "*" and "$" slots repeat their
    // own character as fill.
    for (int i = end - 1; i >= 0; --i) {
        const char slot = m_mask[i];
        if (isTemplateChar(slot, 'N')) {
            if (next >= 0)
                result[i] = integerDigits[next--];
            else if (!signPlaced) {
                result[i] = '-';
                signPlaced = true;
            } else
                result[i] = slot == '*' ? '*' : (slot == '$' ? '$' : ' ');
        } else if (slot == ',') {
            // A separator shows only while digits remain to its left; past them it becomes blank,
            // or "*" when the slot before it is "*". Under "E" it is printed as ".".
            result[i] = next >= 0 ? (european ? '.' : ',') : (i > 0 && m_mask[i - 1] == '*' ? '*' : ' ');
        }
    }
    // Leftover digits or a sign without room turn every slot and separator into "*": 123 in "99"
    // gives "**".
    if (next >= 0 || !signPlaced)
        overflow = true;
    if (overflow)
        for (int i = 0; i < int(result.size()); ++i)
            if (isTemplateChar(m_mask[i], 'N') || m_mask[i] == ',')
                result[i] = '*';
    return result;
}

std::string PictureMask::format(const Value &value) const
{
    switch (m_type) {
    case 'N':
        return formatNumber(value.number());
    case 'D': {
        const Date date = value.date();
        return date.isEmpty() ? blank() : DTOC(date);
    }
    case 'L':
        // A template containing "Y" shows Y/N, any other shows T/F.
        return value.logical() ? (m_mask.find('Y') != std::string::npos ? "Y" : "T")
                               : (m_mask.find('Y') != std::string::npos ? "N" : "F");
    default: {
        const std::string text = value.text();
        if (isFree())
            return text;
        std::string result = m_mask;
        size_t next = 0;
        // Without "R" each literal position also uses up one value character, so the stored value
        // lines up with the edit text position by position, which is what parse returns in that
        // case; with "R", value "123" in "(999)" gives "(123)".
        const bool keepLiterals = !hasFunction('R');
        for (int i = 0; i < int(result.size()); ++i) {
            if (isEditable(i)) {
                result[i] = next < text.size() ? text[next] : ' ';
                ++next;
            } else if (keepLiterals) {
                // Without "R" the literal takes the place of a character of the value.
                ++next;
            }
        }
        return result;
    }
    }
}

Value PictureMask::parse(const std::string &text) const
{
    switch (m_type) {
    // Keeps digits, turns the decimal mark into ".", and lets a "-" anywhere make the number
    // negative; separators, blanks, "*" and "$" are dropped. Under "E", " 1.234,50" gives 1234.5.
    case 'N': {
        const char mark = decimalMark();
        std::string clean;
        bool negative = false;
        for (char c : text) {
            if (std::isdigit((unsigned char)c))
                clean += c;
            else if (c == mark)
                clean += '.';
            else if (c == '-')
                negative = true;
        }
        // An empty field or a lone mark parses as zero.
        if (clean.empty() || clean == ".")
            return 0.0;
        const double number = std::strtod(clean.c_str(), nullptr);
        return negative ? -number : number;
    }
    case 'D': {
        // A date text with no digits, such as a blank template, gives an empty Date instead of
        // calling CTOD.
        bool blank = true;
        for (char c : text)
            if (std::isdigit((unsigned char)c))
                blank = false;
        return blank ? Date() : CTOD(text);
    }
    case 'L': {
        // Only the first character counts; T, Y and S are true and an empty text is false.
        const char c = text.empty() ? 'F' : upper(text[0]);
        return c == 'T' || c == 'Y' || c == 'S';
    }
    default: {
        // In free mode or without "R" the whole text, literals included, is the value, with
        // trailing blanks trimmed.
        if (isFree() || !hasFunction('R'))
            return text.substr(0, text.find_last_not_of(' ') == std::string::npos ? 0
                                                                                  : text.find_last_not_of(' ') + 1);
        std::string value;
        // With "R" only characters at editable positions are kept, so "(123)" on "(999)" gives
        // "123".
        for (int i = 0; i < int(text.size()) && i < int(m_mask.size()); ++i)
            if (isEditable(i))
                value += text[i];
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        return value;
    }
    }
}

std::string PictureMask::blank() const
{
    std::string result = m_mask;
    // For non-numbers the position is -1 and never matches, so no mark is written.
    const int dot = decimalPosition();
    for (int i = 0; i < int(result.size()); ++i) {
        // The mark follows "E", so a European blank shows ",".
        if (i == dot)
            result[i] = decimalMark();
        else if (isEditable(i) || (m_type == 'N' && result[i] == ','))
            result[i] = ' ';
    }
    return result;
}

std::string PictureMask::display(const Value &value) const
{
    // The blank run has the formatted width, so the field keeps its size when "Z" hides a zero.
    if (m_type == 'N' && hasFunction('Z') && value.number() == 0)
        return std::string(format(value).size(), ' ');
    return format(value);
}

std::string PictureMask::justifyInteger(const std::string &text) const
{
    const int dot = decimalPosition();
    if (dot < 0 || m_type != 'N')
        return text;
    std::string integerPart;
    bool negative = false;
    // Collects digits and any "-" typed before the decimal position.
    for (int i = 0; i < dot && i < int(text.size()); ++i) {
        if (std::isdigit((unsigned char)text[i]))
            integerPart += text[i];
        else if (text[i] == '-')
            negative = true;
    }
    std::string decimals = text.size() > size_t(dot) ? text.substr(dot + 1) : std::string();
    // Reformats the integer part on its own; on "9999.99", typed "12  .5 " gives integer 12,
    // formatted "  12.00", then the typed decimals are copied back with blanks as "0", ending as "
    // 12.50".
    const Value number = parse((negative ? "-" : "") + (integerPart.empty() ? std::string("0") : integerPart) +
                               decimalMark() + "0");
    std::string result = formatNumber(number.number());
    // Keep the decimals as typed so far.
    for (size_t i = dot + 1; i < result.size() && i - dot - 1 < decimals.size(); ++i)
        if (isEditable(int(i)))
            result[i] = decimals[i - dot - 1] == ' ' ? '0' : decimals[i - dot - 1];
    return result;
}
