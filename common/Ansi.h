#pragma once
// Windows-1252 <-> UTF-8. Text inside the program is Windows-1252; these run only at
// the edges (widgets, file names, the server link).
#include <string>
#include <string_view>

class QString;

// Windows-1252 bytes to UTF-8. The five bytes without a character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number.
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 to Windows-1252; a character the code page lacks becomes "?". Invalid UTF-8
// bytes are taken as Windows-1252 bytes, so text that is already Windows-1252 survives.
std::string utf8ToAnsi(std::string_view utf8);

// Unicode code point of a Windows-1252 byte.
char32_t ansiToUnicode(unsigned char byte);
// Windows-1252 byte of a code point, or 0 when the code page lacks it.
unsigned char unicodeToAnsi(char32_t codePoint);

// The two conversions at the Qt edge.
QString toQt(std::string_view ansi);
std::string fromQt(const QString &text);
