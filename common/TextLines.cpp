/*
 * Splits text into display lines under a width. nextLine reads one line from an offset and returns
 * where the next one begins. TextLineCount repeats it to count, and TextLineGet repeats it up to
 * the requested line. TextLineGet keeps its last request in a static guarded by a mutex, so a
 * request for the following line resumes from the stored offset instead of rescanning.
 */
#include "common/TextLines.h"

#include <mutex>

namespace {

constexpr size_t noLine = std::string_view::npos;

size_t effectiveWidth(int width)
{
    return width <= 0 ? 65535 : size_t(width);
}

// Reads the line that starts at offset; returns where the next one starts, or noLine
// when no line starts at offset.
size_t nextLine(std::string_view text, size_t offset, size_t width, bool wrap, std::string *line)
{
    // Line feeds before a line are skipped, so a text made only of line feeds has no lines, while
    // each carriage return ends a line even when that line is empty.
    while (offset < text.size() && text[offset] == '\n')
        ++offset;
    if (offset >= text.size())
        return noLine;
    std::string content;
    size_t column = 0;
    size_t afterBlankOffset = noLine, afterBlankLength = 0;
    for (size_t i = offset; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (line)
                *line = content;
            return i + 1;
        }
        // A line feed restarts the column count and forgets the last blank, so a wrap never breaks
        // back across it.
        if (c == '\n') {
            column = 0;
            afterBlankOffset = noLine;
            continue;
        }
        // Checked before the character is added. With width 5 and wrap on, "ab cdefg" is cut at
        // 'e' back to "ab " (the trailing blank kept), and the next line starts at 'c'.
        if (column == width) {
            if (wrap && afterBlankOffset != noLine) {
                content.resize(afterBlankLength);
                if (line)
                    *line = content;
                return afterBlankOffset;
            }
            if (line)
                *line = content;
            return i;
        }
        content += c;
        ++column;
        if (c == ' ' || c == '\t') {
            afterBlankOffset = i + 1;
            afterBlankLength = content.size();
        }
    }
    if (line)
        *line = content;
    return text.size();
}

struct LastLine
{
    std::string text;
    size_t width = 0;
    bool wrap = true;
    int line = 0;
    size_t next = 0;
};

}  // namespace

int TextLineCount(std::string_view text, int width, bool wrap)
{
    const size_t columns = effectiveWidth(width);
    int count = 0;
    for (size_t offset = 0; (offset = nextLine(text, offset, columns, wrap, nullptr)) != noLine;)
        ++count;
    return count;
}

std::string TextLineGet(std::string_view text, int width, int line, bool wrap)
{
    static std::mutex guard;
    static LastLine last;
    std::lock_guard lock(guard);
    const size_t columns = effectiveWidth(width);
    if (line < 1)
        return {};
    int current = 0;
    size_t offset = 0;
    // The cache serves only the very next line with equal width, wrap and text; any other request
    // rescans from the start.
    if (last.line > 0 && line == last.line + 1 && last.width == columns && last.wrap == wrap && last.text == text) {
        current = last.line;
        offset = last.next;
    }
    std::string content;
    while (current < line) {
        if (offset == noLine || (offset = nextLine(text, offset, columns, wrap, &content)) == noLine) {
            // A miss clears the cache so that a later request cannot resume from a stale offset.
            last = {};
            return {};
        }
        ++current;
    }
    last = {std::string(text), columns, wrap, line, offset};
    return content;
}
