// Drawing the modules into a rectangle: whole-pixel modules, centred, nothing when too narrow.
#include "printing/XBarcode.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The image is filled with dark green first, so any pixel still that colour afterwards was not
// painted by Print.
QImage drawn(XBarcode &barcode, QSize imageSize, QRect rectangle)
{
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    QPainter painter(&image);
    barcode.Print(&painter, rectangle.x(), rectangle.y(), rectangle.width(), rectangle.height());
    painter.end();
    return image;
}

bool isBlack(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == Qt::black;
}

}  // namespace

// EAN-13 gives 95 modules. The module width is the whole pixels that fit: 99/95 gives 1 with 4
// left, offset 2; 190 gives 2; 292 gives 3 (285 pixels) with 7 left, offset 3. Before the offset
// the pane is white; the first EAN module is a bar, so x 10 is black only at offset 0.
TEST(BarcodeDrawing, ModulesAreWholePixelsCentredInTheRectangle)
{
    TBarcode barcode(bcEAN13, "501234567890");
    ASSERT_EQ(barcode.modules().size(), 95u);
    const std::string &modules = barcode.modules();
    struct Case {
        int width;
        int moduleWidth;
        int offset;
    };
    for (const Case &c : std::vector<Case>{{99, 1, 2}, {95, 1, 0}, {190, 2, 0}, {292, 3, 3}}) {
        SCOPED_TRACE(c.width);
        const QImage image = drawn(barcode, {400, 20}, {10, 5, c.width, 10});
        for (int x = 10; x < 10 + c.width; ++x) {
            // For width 292, x = 18 is 5 pixels in, past the offset of 3, module 2/3 = 0.
            const int module = (x - 10 - c.offset) / c.moduleWidth;
            // Pixels past module 95, the right-hand remainder, are pane, not bars.
            const bool bar = x - 10 >= c.offset && module < 95 && modules[size_t(module)] == '1';
            ASSERT_EQ(isBlack(image, x, 5), bar) << "x " << x;
            ASSERT_EQ(isBlack(image, x, 14), bar) << "x " << x;
            ASSERT_EQ(image.pixelColor(x, 4), QColor(0, 128, 0));
            ASSERT_EQ(image.pixelColor(x, 15), QColor(0, 128, 0));
        }
        EXPECT_EQ(image.pixelColor(9, 8), QColor(0, 128, 0));
        EXPECT_EQ(image.pixelColor(10, 8), c.offset ? QColor(Qt::white) : QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(10 + c.width, 8), QColor(0, 128, 0));
    }
}

// 94 pixels is one fewer than the 95 EAN modules; that, a style of bcNONE and an empty code all
// fill the rectangle with the pane colour and draw no bars.
TEST(BarcodeDrawing, TooNarrowEmptyOrNoneDrawsOnlyTheBackground)
{
    TBarcode ean(bcEAN13, "501234567890");
    TBarcode none(bcNONE, "501234567890");
    TBarcode empty(bcCODABAR, "");
    ASSERT_TRUE(empty.modules().empty());
    for (TBarcode *barcode : {&ean, &none, &empty}) {
        barcode->nClrPane = 0xFF;  // red
        const QImage image = drawn(*barcode, {120, 20}, {10, 5, 94, 10});
        for (int x = 10; x < 104; ++x)
            ASSERT_EQ(image.pixelColor(x, 8), QColor(Qt::red)) << x;
        EXPECT_EQ(image.pixelColor(104, 8), QColor(0, 128, 0));
    }
}

// Colours are read with red in the low byte, so 0xFF0000 is blue. Each module is 2 pixels tall
// from y 2 and spans the 7 pixels x 3 to 9; nHeight 2 × count + 1 leaves one pixel at the bottom,
// painted in the pane colour.
TEST(BarcodeDrawing, VerticalOrientationAndColours)
{
    TBarcode barcode(bcCODE39, "A");
    barcode.nOrientation = orVERTICAL;
    barcode.nClrText = 0xFF0000;  // blue
    barcode.nClrPane = 0x00FFFF;  // yellow
    barcode.nWidth = 7;
    const int count = int(barcode.modules().size());
    barcode.nHeight = count * 2 + 1;
    QImage image(20, barcode.nHeight + 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    barcode.Print(&painter, 3, 2);
    painter.end();
    for (int i = 0; i < count; ++i) {
        const QColor expected = barcode.modules()[size_t(i)] == '1' ? QColor(Qt::blue) : QColor(Qt::yellow);
        for (int x : {3, 9})
            for (int y : {2 + 2 * i, 3 + 2 * i})
                ASSERT_EQ(image.pixelColor(x, y), expected) << i;
    }
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(5, 2 + 2 * count), QColor(Qt::yellow));  // the left-over pixel
}

// Both calls must return without drawing or failing on a null painter.
TEST(BarcodeDrawing, NoTargetDrawsNothing)
{
    TBarcode barcode(bcEAN13, "1");
    barcode.Print(nullptr, 0, 0);
    barcode.DoPrint(nullptr, 0, 0, 100, 100);
}
