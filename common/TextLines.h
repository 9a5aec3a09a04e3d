#pragma once
// Lines of a text as it shows when wrapped at a width: a carriage return ends a line; a
// line feed counts no line but starts the width again; with wrap on, a line that would
// grow past the width breaks after its last blank or tab, otherwise before the character
// that does not fit (a line holds at most width characters). Width 0 means 65535.
#include <string>
#include <string_view>

int TextLineCount(std::string_view text, int width = 0, bool wrap = true);
// Line number line (from 1) under the same rules; the empty text when there is none.
// Asking for the line after the last one asked of the same text continues from where that
// one ended.
std::string TextLineGet(std::string_view text, int width, int line, bool wrap = true);
