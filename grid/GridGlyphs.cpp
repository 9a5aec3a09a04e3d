/*
 * Builds the grid's small images from text patterns, one character per pixel and one string per
 * row, and hands each out as a function-local static made on its first call. Each row is read to
 * the width of the first.
 */
#include "grid/GridGlyphs.h"

#include "kit/Colour.h"

#include <cstring>
#include <initializer_list>

namespace {

// # black, o dark grey, + light grey, . white
QImage glyphFrom(std::initializer_list<const char *> rows)
{
    const int height = int(rows.size());
    // Width comes from the first row; every row is read to that many characters, so no row may be
    // shorter.
    const int width = int(std::strlen(*rows.begin()));
    QImage image(width, height, QImage::Format_ARGB32);
    const QColor face = toQColor(systemColour(SystemColour::ButtonFace));
    const QColor shadow = toQColor(systemColour(SystemColour::ButtonShadow));
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; x < width; ++x) {
            // Any character not listed, including '.', becomes white.
            QColor colour = Qt::white;
            switch (row[x]) {
            case '#': colour = Qt::black; break;
            case 'o': colour = shadow; break;
            case '+': colour = face; break;
            default: break;
            }
            image.setPixelColor(x, y, colour);
        }
        ++y;
    }
    // Every pixel matching the top-left pixel's colour is cleared. Each pattern here starts with
    // '.', so white goes transparent; if the desktop's button face were also white, the '+' pixels
    // would vanish as well.
    const QRgb transparent = image.pixel(0, 0);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            if (image.pixel(px, py) == transparent)
                image.setPixel(px, py, qRgba(0, 0, 0, 0));
        }
    }
    return image;
}

}  // namespace

const QImage &GlyphCurrentRow()
{
    // Built once, on first use, and the returned reference stays valid for the rest of the run.
    static const QImage glyph = glyphFrom({
        "..#.....", "..##....", "..###...", "..####..", "..###...", "..##....", "..#.....", "........",
    });
    return glyph;
}

const QImage &GlyphNewRecord()
{
    static const QImage glyph = glyphFrom({
        "........", "..#..#..", "...##...", ".######.", "...##...", "..#..#..", "........", "........",
    });
    return glyph;
}

const QImage &GlyphCollapsed()
{
    static const QImage glyph = glyphFrom({
        "............", "...+o+......", "...o#o+.....", "...+o#o+....", "....+o#o+...", ".....+o#o+..",
        ".....+o#o+..", "....+o#o+...", "...+o#o+....", "...o#o+.....", "...+o+......", "............",
    });
    return glyph;
}

const QImage &GlyphExpanded()
{
    static const QImage glyph = glyphFrom({
        "............", "............", "............", ".+o+....+o+.", ".o#o+..+o#o.", ".+o#o++o#o+.",
        "..+o#oo#o+..", "...+o##o+...", "....+oo+....", ".....++.....", "............", "............",
    });
    return glyph;
}

const QImage &GlyphFilter()
{
    static const QImage glyph = glyphFrom({
        "............", ".+oooooooo+.", ".+++++++oo+.", "..+o+oooo+..", "...+o+oo+...", "....+oo+....",
        ".....oo.....", ".....oo.....", ".....oo.....", ".....oo.....", ".....o+.....", "............",
    });
    return glyph;
}
