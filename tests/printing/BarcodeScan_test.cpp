// Every style drawn at 3 pixels a module and read back by zbarimg where zbar knows the
// symbology; the pictures stay in the build folder for a person to look at.
#include "ExternalTools.h"
#include "common/ErrorObject.h"
#include "printing/XBarcode.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The symbol with a quiet zone of ten modules on each side (the object draws none).
std::string savedPicture(XBarcode &barcode, const std::string &name)
{
    const int moduleWidth = 3;
    const int quiet = 10 * moduleWidth;
    const int width = int(barcode.modules().size()) * moduleWidth;
    QImage image(width + 2 * quiet, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    barcode.Print(&painter, quiet, 10, width, 70);
    painter.end();
    QDir().mkpath(TEST_BINARY_DIR "/barcodes");
    const std::string file = TEST_BINARY_DIR "/barcodes/" + name + ".png";
    image.save(QString::fromStdString(file));
    return file;
}

struct ScanCase {
    int style;
    std::string code;
    std::string read;  // what zbar reads; empty for a symbology zbar does not know
};

void expectScans(const std::vector<ScanCase> &cases, const std::string &prefix)
{
    int n = 0;
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.code);
        TBarcode barcode(c.style, c.code);
        const std::string file =
            savedPicture(barcode, prefix + "-" + std::to_string(++n) + "-style" + std::to_string(c.style));
        EXPECT_EQ(zbarDecode(file), c.read.empty() ? "" : c.read + "\n");
    }
}

}  // namespace

TEST(BarcodeScan, EveryStyleZbarReads)
{
    expectScans({
                    {bcCODE39, "CODE39", "CODE39"},
                    {bcCODE39, "Murvex-2", "MURVEX-2"},
                    {bcCODE39CHECK, "CODE39", "CODE39W"},
                    {bcCODE128AUTO, "123456", "123456"},
                    {bcCODE128AUTO, "Murvex 128", "Murvex 128"},
                    {bcCODE128A, "ABC-12", "ABC-12"},
                    {bcCODE128A, "abc", "abc"},
                    {bcCODE128B, "Hello, World!", "Hello, World!"},
                    {bcCODE128C, "12345678", "12345678"},
                    {bcCODE128C, "123", "123"},
                    {bcEAN8, "9638507", "96385074"},
                    {bcEAN13, "501234567890", "5012345678900"},
                    {bcUPCA, "03600029145", "0036000291452"},
                    {bcCODABAR, "A40156B", "A40156B"},
                    {bcINTER25, "123456", "123456"},
                    {bcINTER25CHECK, "12345", "123457"},
                    {bcINDUST25, "12345", ""},
                    {bcINDUST25CHECK, "12345", ""},
                    {bcMATRIX25, "12345", ""},
                    {bcMATRIX25CHECK, "12345", ""},
                },
                "style");
}

TEST(BarcodeScan, WherePublishedPracticeDecidesTheNumber)
{
    expectScans({
                    // Short EAN codes keep their number: zeros on the left.
                    {bcEAN13, "12345", "0000000123457"},
                    {bcEAN13, "  4006381333931 ", "4006381333931"},
                    {bcEAN8, "123", "00001236"},
                    {bcUPCA, "123", "0000000001236"},
                    // An odd Interleaved 2 of 5 gets its 0 in front.
                    {bcINTER25, "12345", "012345"},
                    {bcINTER25, "7", "07"},
                    // The published modulo-10 check digit.
                    {bcINTER25CHECK, "12", "0123"},
                    {bcINTER25CHECK, "1234", "012348"},
                    {bcINTER25CHECK, "1234567", "12345670"},
                    // Code 128: the one start set for the whole code, set changes where needed.
                    {bcCODE128AUTO, "0123", "0123"},
                    {bcCODE128C, "12AB", "12AB"},
                    {bcCODE128A, std::string("A\tB"), "A\tB"},
                    {bcCODE128B, "~\x7F", "~\x7F"},
                    // Wide elements of 3 modules and a space after the stop still scan.
                    {bcCODE39, "A-B.C $/+%", "A-B.C $/+%"},
                    {bcCODABAR, "C-$:/.+D", "C-$:/.+D"},
                    {bcCODABAR, "T12N", "A12B"},
                },
                "published");
}

TEST(BarcodeScan, FullLengthCodesScanAsThemselvesAndWrongOnesAreNotDrawn)
{
    // A code given with its right check digit is drawn as given (zbar told to report UPC-A
    // as itself, not as the EAN-13 with a leading zero that it also is).
    int n = 0;
    for (const auto &[style, code] : std::vector<std::pair<int, std::string>>{
             {bcEAN13, "5901234123457"}, {bcEAN13, "4006381333931"}, {bcEAN8, "12345670"},
             {bcEAN8, "96385074"}, {bcUPCA, "036000291452"}, {bcUPCA, "012345678905"}}) {
        SCOPED_TRACE(std::to_string(style) + " " + code);
        TBarcode barcode(style, code);
        const std::string file = savedPicture(barcode, "full-" + std::to_string(++n));
        EXPECT_EQ(zbarDecode(file, {"-Supca.enable"}), code + "\n");
    }
    // These were drawn once as other codes (…457, 12345670, …452, 0000000000000) or as
    // symbols no scanner reads; now nothing is drawn and nothing scans.
    for (const auto &[style, code] : std::vector<std::pair<int, std::string>>{
             {bcEAN13, "5901234123458"}, {bcEAN8, "12345671"}, {bcUPCA, "036000291453"}, {bcEAN13, "  "},
             {bcCODE39, "AB*CD"}, {bcCODABAR, "A12B34B"}, {bcCODABAR, "A123"}, {bcCODABAR, "123B"},
             {bcCODABAR, "123"}, {bcINTER25, ""}}) {
        SCOPED_TRACE(std::to_string(style) + " " + code);
        TBarcode barcode(style, style == bcCODABAR ? "A12B" : "12");
        if (!code.empty())
            EXPECT_THROW(barcode.SetCode(code), ErrorObject);
        else
            barcode.SetCode(code);
        EXPECT_TRUE(barcode.modules().empty());
        // The rectangle an EAN-13 would fill stays background.
        QImage image(360, 90, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        barcode.Print(&painter, 30, 10, 300, 70);
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_EQ(dark, 0);
        QDir().mkpath(TEST_BINARY_DIR "/barcodes");
        const std::string file = TEST_BINARY_DIR "/barcodes/refused-" + std::to_string(++n) + ".png";
        image.save(QString::fromStdString(file));
        EXPECT_EQ(zbarDecode(file), "");
    }
}

TEST(BarcodeScan, AddOnBesideAnEan13)
{
    // The add-on stands nine modules to the right of its EAN-13, as it is printed.
    for (const std::string &digits : std::vector<std::string>{"12345", "86104", "7"}) {
        SCOPED_TRACE(digits);
        TBarcode ean(bcEAN13, "501234567890");
        TBarcode addOn(bcSUPLEMENTO5, digits);
        QImage image(600, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ean.Print(&painter, 30, 10, 95 * 3, 80);
        addOn.Print(&painter, 30 + (95 + 9) * 3, 10, 47 * 3, 80);
        painter.end();
        QDir().mkpath(TEST_BINARY_DIR "/barcodes");
        const QString file = TEST_BINARY_DIR "/barcodes/addon-" + QString::fromStdString(digits) + ".png";
        image.save(file);
        const std::string read = runTool("zbarimg", {"--raw", "-q", "-Sean5.enable", file});
        const std::string padded = std::string(5 - digits.size(), '0') + digits;
        EXPECT_NE(read.find(padded + "\n"), std::string::npos) << read;
        EXPECT_NE(read.find("5012345678900\n"), std::string::npos) << read;
    }
}
