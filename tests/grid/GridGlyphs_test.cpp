// The grid's glyphs: their sizes, transparent white, black cores, and the greys taking the
// desktop's button colours.
#include "grid/GridGlyphs.h"
#include "kit/Colour.h"

#include <gtest/gtest.h>

namespace {

TEST(GridGlyphs, SizesPixelsAndTheDesktopsGreys)
{
    // The greys are read from the desktop's button colours at run time, so the expected pixels
    // follow the colours of the system the tests run on.
    const QColor face = toQColor(systemColour(SystemColour::ButtonFace));
    const QColor shadow = toQColor(systemColour(SystemColour::ButtonShadow));
    // Each case gives a glyph, its side in pixels and three probe points: one that must be black,
    // one in the button shadow and one in the button face. A point with x of -1 skips its check,
    // as the filter glyph does for black.
    struct Case { const QImage *glyph; int size; QPoint black, dark, light; };
    const Case cases[] = {
        {&GlyphCurrentRow(), 8, {5, 3}, {-1, -1}, {-1, -1}},
        {&GlyphNewRecord(), 8, {6, 3}, {-1, -1}, {-1, -1}},
        {&GlyphCollapsed(), 12, {4, 2}, {3, 2}, {3, 1}},
        {&GlyphExpanded(), 12, {2, 4}, {1, 4}, {1, 3}},
        {&GlyphFilter(), 12, {-1, -1}, {2, 1}, {1, 1}},
    };
    for (const Case &c : cases) {
        const QImage &glyph = *c.glyph;
        EXPECT_EQ(glyph.width(), c.size);
        EXPECT_EQ(glyph.height(), c.size);
        EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);  // the top-left colour is transparent
        // The opposite corner must be transparent too, so the shape stays off both ends of the
        // diagonal.
        EXPECT_EQ(qAlpha(glyph.pixel(c.size - 1, c.size - 1)), 0);
        if (c.black.x() >= 0) {
            EXPECT_EQ(glyph.pixelColor(c.black), QColor(Qt::black)) << c.size;
        }
        if (c.dark.x() >= 0) {
            EXPECT_EQ(glyph.pixelColor(c.dark), shadow) << c.size;
        }
        if (c.light.x() >= 0) {
            EXPECT_EQ(glyph.pixelColor(c.light), face) << c.size;
        }
    }
    // Made once and kept.
    EXPECT_EQ(&GlyphCurrentRow(), &GlyphCurrentRow());
}

}  // namespace
