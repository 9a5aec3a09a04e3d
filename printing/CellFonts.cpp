/*
 * Builds the ten cell fonts from the device's resolution. For each pitch, a Courier New font is
 * shrunk until its full height fits one line (1/6 inch), then given a horizontal scale that makes
 * ten digits span ten cells. A bold copy keeps that scale and gets a character extra chosen so
 * that bold text is no narrower than normal. The fonts are stored in the order of the Pitch
 * enumerators, and currentFont indexes them by that order.
 */
#include "printing/CellFonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// Multiply, then divide with rounding, as the system's MulDiv does.
int mulDiv(int number, int numerator, int denominator)
{
    // std::lround rounds halves away from zero. Example: 600 dpi at ten characters per inch gives
    // 600 * 1 / 10 = 60.
    return int(std::lround(double(number) * numerator / denominator));
}

// Position i must match the Pitch enumerator's value, because both this table and the fonts arrays
// are indexed by it.
constexpr Pitch pitches[] = {Pitch::Ten, Pitch::Twelve, Pitch::Fifteen, Pitch::Condensed, Pitch::Expanded};
const QString digits = QStringLiteral("0123456789");

QFont templateFont(QPaintDevice &device, int lineHeight)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    font.setPixelSize(lineHeight);
    // The cell height is ascent plus descent: shrink the em until it fits one line.
    const double cellHeight = QFontMetricsF(font, &device).height();
    if (cellHeight > 0)
        font.setPixelSize(std::max(1, int(lineHeight * lineHeight / cellHeight)));
    return font;
}

double digitsWidth(const QFont &font, QPaintDevice &device)
{
    return QFontMetricsF(font, &device).horizontalAdvance(digits);
}

}  // namespace

int pitchWidth(Pitch pitch, int horizontalDpi)
{
    switch (pitch) {
    case Pitch::Ten: return mulDiv(horizontalDpi, 1, 10);
    case Pitch::Twelve: return mulDiv(horizontalDpi, 1, 12);
    case Pitch::Fifteen: return mulDiv(horizontalDpi, 1, 15);
    // This is 1/17.14 inch. Example: 600 dpi gives 60000 / 1714 = 35.006, which rounds to 35.
    case Pitch::Condensed: return mulDiv(horizontalDpi, 100, 1714);
    case Pitch::Expanded: return mulDiv(horizontalDpi, 1, 5);
    }
    return 0;
}

CellFonts CellFonts::create(QPaintDevice &device, int horizontalDpi, int verticalDpi)
{
    CellFonts fonts;
    // Example: 600 dpi gives a line of 100 pixels.
    fonts.lineHeight = mulDiv(verticalDpi, 1, 6);
    for (size_t i = 0; i < 5; ++i) {
        CellFont &normal = fonts.normal[i];
        normal.font = templateFont(device, fonts.lineHeight);
        normal.width = pitchWidth(pitches[i], horizontalDpi);
        const double naturalWidth = digitsWidth(normal.font, device);
        // Example: a 60-pixel cell and ten digits measuring 550 pixels give an xScale of 600 / 550
        // = 1.09.
        normal.xScale = naturalWidth > 0 ? normal.width * 10.0 / naturalWidth : 1.0;
        const double normalWidth = naturalWidth * normal.xScale;

        CellFont &bold = fonts.bold[i];
        bold.font = normal.font;
        bold.font.setWeight(QFont::Bold);
        bold.xScale = normal.xScale;
        const double boldWidth = digitsWidth(bold.font, device) * bold.xScale;
        // The largest extra (at most 20) at which bold text is not narrower than normal.
        int extra = 19;
        // The loop counts down from 19 and stops at the first extra at which bold is narrower than
        // normal. So extra + 1 is the smallest value that keeps bold at least as wide, capped at
        // 20. Example: normal 600 and bold 620 stop the loop at -3, which gives -2.
        while (extra > -normal.width && boldWidth + 10 * extra >= normalWidth)
            --extra;
        bold.extra = std::min(extra + 1, 20);
        // Example: (620 + 10 * -2) / 10 = 60, so the bold cell matches the normal one.
        bold.width = int(std::lround((boldWidth + 10 * bold.extra) / 10));
        for (CellFont *cell : {&normal, &bold}) {
            const QFontMetricsF metrics(cell->font, &device);
            // drawCharacter uses ascent as the baseline offset within the cell.
            cell->ascent = metrics.ascent();
            cell->descent = metrics.descent();
        }
    }
    return fonts;
}
