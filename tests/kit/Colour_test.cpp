/*
 * Checks that rgbColour packs red, green and blue into one int with red in the low byte, that
 * toQColor and fromQColor convert both ways, and that negative values mean no colour while 0 is
 * black.
 */
#include "kit/Colour.h"

#include <gtest/gtest.h>

TEST(Colour, RgbTriplesPackRedFirst)
{
    struct Case
    {
        int red, green, blue, packed;
    } cases[] = {
        {0, 0, 0, 0},
        {255, 0, 0, 255},
        {0, 255, 0, 65280},
        {0, 0, 255, 16711680},
        {255, 255, 255, 16777215},
        {0, 108, 181, 11889664},
        {124, 162, 203, 13345404},
        {255, 200, 200, 13158655},
        {255, 255, 192, 12648447},
        {224, 224, 224, 14737632},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rgbColour(c.red, c.green, c.blue), c.packed) << c.red << "," << c.green << "," << c.blue;
        // Each packed value must unpack to the same channels, fully opaque, and pack back
        // unchanged; for example 0,108,181 packs to 181*65536 + 108*256 = 11889664.
        const QColor colour = toQColor(c.packed);
        ASSERT_TRUE(colour.isValid());
        EXPECT_EQ(colour.red(), c.red);
        EXPECT_EQ(colour.green(), c.green);
        EXPECT_EQ(colour.blue(), c.blue);
        EXPECT_EQ(colour.alpha(), 255);
        EXPECT_EQ(fromQColor(colour), c.packed);
    }
}

TEST(Colour, MinusOneMeansNoColour)
{
    EXPECT_FALSE(toQColor(noColour).isValid());
    // -2 is no colour as well, not just noColour itself.
    EXPECT_FALSE(toQColor(-2).isValid());
    EXPECT_EQ(fromQColor(QColor()), noColour);
    // Black is a colour, not "none".
    EXPECT_TRUE(toQColor(0).isValid());
    EXPECT_EQ(fromQColor(Qt::black), 0);
}

TEST(Colour, SystemColoursComeFromThePalette)
{
    for (SystemColour which : {SystemColour::Window, SystemColour::WindowText, SystemColour::ButtonFace,
                               SystemColour::Highlight, SystemColour::HighlightText, SystemColour::Menu})
        EXPECT_GE(systemColour(which), 0);
    // The palette must give different colours for a background and the text drawn on it.
    EXPECT_NE(systemColour(SystemColour::Window), systemColour(SystemColour::WindowText));
    EXPECT_NE(systemColour(SystemColour::Highlight), systemColour(SystemColour::HighlightText));
}
