#pragma once
// The ten fonts of the character cells: normal and bold at 10, 12, 15, 17.14 and 5
// characters per inch, each one line (1/6 inch) high. A character is drawn on its own in
// its cell, squeezed or widened to the pitch's width.
#include <QFont>

#include <array>

class QPaintDevice;

enum class Pitch { Ten, Twelve, Fifteen, Condensed, Expanded };

struct CellFont
{
    QFont font;
    int width = 0;          // the cell width in device pixels
    double xScale = 1.0;    // horizontal scale that gives the glyphs that width
    int extra = 0;          // character extra of the bold font (0 for the normal one)
    double ascent = 0;
    double descent = 0;
};

struct CellFonts
{
    int lineHeight = 0;
    std::array<CellFont, 5> normal;
    std::array<CellFont, 5> bold;

    // Builds the fonts for a device of that resolution.
    static CellFonts create(QPaintDevice &device, int horizontalDpi, int verticalDpi);
};

// The cell width of a pitch for that horizontal resolution.
int pitchWidth(Pitch pitch, int horizontalDpi);
