#pragma once
// The glyph drawn for each byte of character-cell text: the Windows table (the program's
// code page with box-drawing and block glyphs in some unused places) and the DOS table
// (code page 437 with a few places changed). Bytes below 32 are control codes: 0.
#include <cstdint>

enum class GlyphTable { Ansi, Oem };

char32_t glyphOf(GlyphTable table, unsigned char byte);
