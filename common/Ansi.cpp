/*
 * Converts text between a one-byte code page and UTF-8 or QString. Bytes below 0x80 and from 0xA0
 * up stand for the code point of the same number, and bytes 0x80–0x9F go through
 * ansi_literal::highBytes. Going back, characters with no byte become '?', and bytes that are not
 * valid UTF-8 are copied unchanged.
 */
#include "common/Ansi.h"

#include "common/AnsiLiteral.h"

#include <QList>
#include <QString>

namespace {
// Encodes one code point in 1 to 4 bytes: U+00E9 gives 0xC3 0xA9, its top bits 0b11 joined to 0xC0
// and its low six bits 0x29 joined to 0x80.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid.
size_t decodeUtf8(std::string_view s, size_t i, char32_t &c)
{
    unsigned char b = s[i];
    size_t len;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, c = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid rather than read past the end.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0 in two bytes), surrogates and anything past
    // U+10FFFF; lead bytes F5–F7 pass the first checks but fail here.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}
}

char32_t ansiToUnicode(unsigned char byte)
{
    // The five bytes without a character stand for the control characters of their number.
    if (byte >= 0x80 && byte < 0xA0 && ansi_literal::highBytes[byte - 0x80] != 0)
        return ansi_literal::highBytes[byte - 0x80];
    return byte;
}

// Returns 0 for a character with no byte; callers tell that apart from U+0000 by checking the
// character itself.
unsigned char unicodeToAnsi(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return (unsigned char)c;
    for (int i = 0; i < 32; ++i)
        if (ansi_literal::highBytes[i] == c && c != 0)
            return (unsigned char)(0x80 + i);
    // The five bytes that ansiToUnicode keeps as control characters map back to themselves, so
    // they round-trip.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
        return (unsigned char)c;
    return 0;
}

std::string ansiToUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 8);
    for (unsigned char b : ansi)
        appendUtf8(out, ansiToUnicode(b));
    return out;
}

std::string utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // A run of ASCII bytes stands for itself: copied whole.
        size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        out.append(utf8.data() + i, ascii - i);
        i = ascii;
        if (i == utf8.size())
            break;
        char32_t c;
        size_t len = decodeUtf8(utf8, i, c);
        // An invalid byte is copied as it is, and the scan moves on by one byte.
        if (len == 0) {
            out += utf8[i];
            ++i;
            continue;
        }
        unsigned char b = unicodeToAnsi(c);
        // Characters with no byte become '?', while U+0000 stays a zero byte.
        out += b || c == 0 ? char(b) : '?';
        i += len;
    }
    return out;
}

QString toQt(std::string_view ansi)
{
    QString s;
    s.reserve(qsizetype(ansi.size()));
    for (unsigned char b : ansi)
        s.append(QChar(char16_t(ansiToUnicode(b))));
    return s;
}

std::string fromQt(const QString &text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    // toUcs4 joins surrogate pairs, so each character reaches unicodeToAnsi whole.
    for (char32_t c : text.toUcs4()) {
        unsigned char b = unicodeToAnsi(c);
        out += b || c == 0 ? char(b) : '?';
    }
    return out;
}
