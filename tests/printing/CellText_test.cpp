// Character-cell text through a PDF read back with poppler: cursor moves of the control
// codes, attributes across calls, pages, and the barcode and picture escapes.
#include "ExternalTools.h"
#include "OwnProgramFolder.h"
#include "PdfReading.h"
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "printing/TPrinter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// At 6 lines and 10 characters per inch, in points.
constexpr double linePt = 12.0;
constexpr double cellPt = 7.2;
constexpr double condensedPt = 72.0 * 100 / 1714;
constexpr double tolerance = 0.3;

const std::string ESC = "\x1B";

class CellText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printer.Initialize();
        ASSERT_TRUE(printer.StartDoc("Prueba", pdf));
    }

    std::vector<PdfWord> finish()
    {
        printer.EndDoc();
        return pdfWords(pdf);
    }

    TempDir dir;
    std::string pdf = dir.file("cells.pdf");
    TPrinter printer;
};

void expectAt(const PdfWord &word, double x, double y)
{
    ASSERT_FALSE(word.text.empty());
    EXPECT_NEAR(word.xMin, x, tolerance) << word.text;
    EXPECT_NEAR(word.yMin, y, tolerance) << word.text;
}

}  // namespace

TEST_F(CellText, CarriageReturnAndLineFeedMoveTheCursor)
{
    printer.Print({"AB\r\nCD"});
    printer.PrintLine({"EF\nGH"});
    printer.PrintLine({"IJ", "K"});
    printer.Print({ESC + "J" + char(18) + "LM"});  // half a line down
    const auto words = finish();
    const PdfWord ab = pdfWord(words, "AB");
    expectAt(pdfWord(words, "CD"), ab.xMin, ab.yMin + linePt);
    expectAt(pdfWord(words, "EF"), ab.xMin, ab.yMin + 2 * linePt);
    expectAt(pdfWord(words, "GH"), ab.xMin + 2 * cellPt, ab.yMin + 3 * linePt);
    expectAt(pdfWord(words, "IJ"), ab.xMin, ab.yMin + 4 * linePt);
    expectAt(pdfWord(words, "K"), ab.xMin + 3 * cellPt, ab.yMin + 4 * linePt);
    expectAt(pdfWord(words, "LM"), ab.xMin + 4 * cellPt, ab.yMin + 4.5 * linePt);
}

TEST_F(CellText, ArgumentsAreOneBlankCellApartAndValuesBecomeText)
{
    printer.Print({"A", "B"});
    printer.PrintLine({Value(true), Value(false), Value(12.5)});
    printer.PrintLine({std::string("AB\0CD", 5), "EF"});  // a NUL ends the argument
    const auto words = finish();
    const PdfWord a = pdfWord(words, "A");
    expectAt(pdfWord(words, "B"), a.xMin + 2 * cellPt, a.yMin);
    expectAt(pdfWord(words, "T"), a.xMin, a.yMin + linePt);
    expectAt(pdfWord(words, "F"), a.xMin + 2 * cellPt, a.yMin + linePt);
    EXPECT_FALSE(pdfWord(words, "12.50").text.empty());  // the default number width
    expectAt(pdfWord(words, "EF"), a.xMin + 3 * cellPt, a.yMin + 2 * linePt);
    EXPECT_TRUE(pdfWord(words, "CD").text.empty());
}

TEST_F(CellText, BoldStaysAcrossCallsUntilACarriageReturn)
{
    printer.Print({ESC + "EAB"});
    printer.Print({"CD"});
    printer.Print({"\rEF"});
    printer.PrintLine({ESC + "EGH" + ESC + "FIJ"});
    printer.PrintLine({"\x0F" + ESC + "EKLMN"});  // condensed bold
    const auto words = finish();
    const std::vector<std::string> bold = pdfBoldTexts(pdf);
    // AB and CD stand side by side, so poppler reads them as one text.
    for (const std::string text : {"ABCD", "GH", "KLMN"})
        EXPECT_NE(std::find(bold.begin(), bold.end(), text), bold.end()) << text;
    for (const std::string text : {"EF", "IJ"})
        EXPECT_EQ(std::find(bold.begin(), bold.end(), text), bold.end()) << text;
    const PdfWord ab = pdfWord(words, "AB");
    expectAt(pdfWord(words, "EF"), ab.xMin, ab.yMin);
    const PdfWord condensed = pdfWord(words, "KLMN");
    EXPECT_NEAR(condensed.xMax - condensed.xMin, 4 * condensedPt, 0.6);
}

TEST_F(CellText, PitchesAndHoldGiveTheCellWidths)
{
    struct Case {
        std::string codes;
        double cell;
    };
    const std::vector<Case> cases = {
        {"", cellPt},
        {ESC + ":", 6.0},
        {ESC + "M", 6.0},
        {ESC + "g", 4.8},
        {"\x0F", condensedPt},
        {"\x0E", 14.4},
        {"\x0F\x12", cellPt},
        {"\x0F\x14", cellPt},
        {"\x0F\x11", cellPt},
        {ESC + "g" + ESC + "P", cellPt},
        // Hold keeps the font that was in use before the pitch changed.
        {ESC + "S1\x0F", cellPt},
        {ESC + "S1\x0F" + ESC + "T", condensedPt},
        {ESC + "S\x0F", condensedPt},  // ESC S without 1 does nothing
        {ESC + "X\x0F", condensedPt},  // an unknown escape takes one byte
    };
    for (const Case &c : cases)
        printer.PrintLine({c.codes + "W   W"});
    const auto words = finish();
    std::vector<PdfWord> ws;
    for (const PdfWord &word : words)
        if (word.text == "W")
            ws.push_back(word);
    std::sort(ws.begin(), ws.end(), [](const PdfWord &a, const PdfWord &b) {
        return std::pair(a.yMin, a.xMin) < std::pair(b.yMin, b.xMin);
    });
    ASSERT_EQ(ws.size(), 2 * cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ws[2 * i + 1].xMin - ws[2 * i].xMin, 4 * cases[i].cell, 0.2);
        EXPECT_NEAR(ws[2 * i].yMin, ws[0].yMin + double(i) * linePt, tolerance);
    }
}

TEST_F(CellText, FormFeedEndsThePageAndTheNextOutputStartsOne)
{
    printer.Print({"AB\fCD"});
    printer.Print({"EF\f"});
    EXPECT_EQ(printer.oCanvas(), nullptr);  // nothing more happens until the next output
    printer.Print({ESC + "EGH"});
    const auto words = finish();
    EXPECT_EQ(pdfPageCount(pdf), 3);
    const PdfWord ab = pdfWord(words, "AB");
    const PdfWord cd = pdfWord(words, "CDEF");
    EXPECT_EQ(ab.page, 1);
    EXPECT_EQ(cd.page, 2);
    expectAt(cd, ab.xMin, ab.yMin);
    const PdfWord gh = pdfWord(words, "GH");
    EXPECT_EQ(gh.page, 3);
    expectAt(gh, ab.xMin, ab.yMin);
}

TEST_F(CellText, GlyphTables)
{
    printer.Print({"“ ¥ …"_ansi});
    printer.PrintLineOem({"\xA1 \xEE \x85 \x81"});
    const auto words = finish();
    for (const std::string text : {"\u256C", "\u2022", "\u2510", "\u013A", "\u20AC", "\u00E5", "\u00FC"})
        EXPECT_FALSE(pdfWord(words, text).text.empty()) << text;
}

TEST_F(CellText, TruncatedEscapesEndTheText)
{
    // Each argument ends inside an escape: the text before it prints, nothing is read past
    // it, and the next argument prints one cell further on.
    const std::vector<std::string> truncated = {ESC, ESC + "-", ESC + "J", ESC + "B", ESC + "B\x08",
                                                ESC + "B\x08\x10\x01\x64"};
    for (const std::string &escape : truncated)
        printer.PrintLine({"AB" + escape, "CD"});
    const auto words = finish();
    int lines = 0;
    for (const PdfWord &word : words) {
        if (word.text == "CD") {
            const PdfWord ab = words[size_t(&word - &words[0]) - 1];
            EXPECT_EQ(ab.text, "AB");
            EXPECT_NEAR(word.xMin, ab.xMin + 3 * cellPt, tolerance);
            ++lines;
        }
    }
    EXPECT_EQ(lines, int(truncated.size()));
}

TEST_F(CellText, BarcodeEscapeWithNulInItsSizeBytes)
{
    // 256 tenths of a millimetre wide (bytes 0 and 1), 120 high (120 and 0), then the code.
    const std::string escape = ESC + "B" + char(8) + std::string("\x00\x01\x78\x00", 4) + "501234567890";
    printer.PrintLine({"          " + escape + std::string(1, '\0') + "XY"});
    printer.Print({"\r\n\n\n\n\n          " + escape});  // the code reaches the end of the argument
    printer.Print({"Z"});
    const auto words = finish();
    const PdfWord xy = pdfWord(words, "XY");
    const PdfWord z = pdfWord(words, "Z");
    ASSERT_FALSE(xy.text.empty());
    ASSERT_FALSE(z.text.empty());
    // The cursor does not move with the barcode.
    EXPECT_NEAR(xy.xMin, 10 * cellPt, tolerance);
    EXPECT_NEAR(z.xMin, 10 * cellPt, tolerance);
    EXPECT_NEAR(z.yMin, xy.yMin + 5 * linePt, tolerance);

    const QImage page = pdfPage(pdf, 1, 300);
    ASSERT_FALSE(page.isNull());
    // 25.6 mm over 95 modules: about 3 pixels a module at 300 dpi.
    const QImage firstBarcode = page.copy(0, 0, page.width(), int(page.height() * 0.1));
    const std::string file = dir.file("barcode-escape.png");
    firstBarcode.save(QString::fromStdString(file));
    const std::string read = zbarDecode(file);
    EXPECT_NE(read.find("5012345678900"), std::string::npos) << read;
}

TEST_F(CellText, UnderlineRunsUnderItsCellsOnly)
{
    printer.Print({ESC + "-1ABC" + ESC + "-0 DEF"});
    printer.PrintLine({"GH" + ESC + "-1"});
    printer.Print({"IJ\rKL"});  // underline stays across calls until the carriage return
    finish();
    // At 72 dpi a pixel is a point; the line lies between the baseline and the cell's bottom.
    const QImage page = pdfPage(pdf, 1, 72);
    auto underlined = [&](double fromCell, double toCell, int line) {
        int dark = 0;
        for (int x = int(fromCell * cellPt) + 1; x < int(toCell * cellPt) - 1; ++x) {
            bool column = false;
            for (int y = line * 12 + 9; y < line * 12 + 12; ++y)
                column = column || page.pixelColor(x, y).lightness() < 128;
            dark += column;
        }
        return dark > (toCell - fromCell) * cellPt * 0.8;
    };
    EXPECT_TRUE(underlined(0, 3, 0));
    EXPECT_FALSE(underlined(4, 7, 0));
    EXPECT_FALSE(underlined(0, 2, 1));
    EXPECT_TRUE(underlined(2, 4, 1));
    EXPECT_FALSE(underlined(0, 2, 2));  // KL after the carriage return
}

TEST_F(CellText, RefusedBarcodeRaisesAndTheDocumentStillEnds)
{
    printer.Print({"AB"});
    const std::string escape = ESC + "B" + char(5) + std::string("\x10\x01\x64\x00", 4) + "Piña"_ansi;
    EXPECT_THROW(printer.Print({escape + std::string(1, '\0') + "CD"}), ErrorObject);
    printer.PrintLine({"EF"});
    const auto words = finish();
    EXPECT_FALSE(pdfWord(words, "AB").text.empty());
    EXPECT_FALSE(pdfWord(words, "EF").text.empty());
    EXPECT_TRUE(pdfWord(words, "CD").text.empty());
}
