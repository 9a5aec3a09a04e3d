// Boxes, titles and ruled headings on the character cells, and a sample page with every
// pitch, a ruled table, two barcodes and a picture for a person to look at.
#include "ExternalTools.h"
#include "OwnProgramFolder.h"
#include "PdfReading.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "printing/PrintCh.h"
#include "printing/TPrinter.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Six lines to the inch at 72 points an inch: each printed line is 12 points high.
constexpr double linePt = 12.0;
// Ten cells to the inch: 72 / 10 = 7.2 points a cell, so a cell count times cellPt gives a PDF x
// coordinate.
constexpr double cellPt = 7.2;

// QColor lightness runs 0 to 255; under 80 is taken as a ruled line or text.
bool isDark(const QColor &colour)
{
    return colour.lightness() < 80;
}

// Mid lightness with little saturation: white paper, black rules and coloured pixels all fail, so
// only the title box's fill passes.
bool isGrey(const QColor &colour)
{
    return colour.lightness() > 100 && colour.lightness() < 160 && colour.saturation() < 30;
}

}  // namespace

TEST(CellBoxes, TitleBoxAndHeadingAlignments)
{
    TempDir dir;
    const std::string pdf = dir.file("boxes.pdf");
    TPrinter printer;
    printer.Initialize();
    ASSERT_TRUE(printer.StartDoc("Cajas", pdf));
    printer.PrintLine({"          "});
    printer.PrintLine({"     "});  // cursor 5 cells across, two lines down
    const int line = printer.lineHeight();
    const int rowBefore = printer.nRow;
    printer.PrintTitle(20, 3, "TITULO", true);
    EXPECT_EQ(printer.nRow, rowBefore + 3 * line);  // the line after the box
    EXPECT_EQ(printer.nCol, 0);
    // Four cells of indent; the heading below starts half a cell to the left of it, at 3.5 cells.
    printer.Print({"    "});
    // Each column is 10 characters in a cell of 11; 0, 6 and 2 give left, centred and right text,
    // as the expected positions show.
    printer.PrintHeader({{"IZQ", 10, 0}, {"CEN", 10, 6}, {"DER", 10, 2}});
    EXPECT_EQ(printer.nRow, rowBefore + 3 * line);  // the row stays, the column returns
    EXPECT_EQ(printer.nCol, 0);
    printer.PrintLine({"    1"});
    // This first closing carries the inner boundaries down past row 1, which is checked at 6.5
    // lines further down.
    printer.PrintCloseHeader(true);
    printer.PrintLine({"    2"});
    printer.PrintCloseHeader(false);
    printer.EndDoc();

    const auto words = pdfWords(pdf);
    // The title centred in the 20 cells from the cursor, on the middle line of three.
    const PdfWord title = pdfWord(words, "TITULO");
    EXPECT_NEAR(title.xMin, (5 + 7) * cellPt, 0.3);
    EXPECT_NEAR(title.yMin, 3 * linePt, 0.3);
    // Cells of 11 characters from 3.5 cells; text inset half a cell.
    const double firstCell = 3.5 * cellPt;
    const double cellWidth = 11 * cellPt;
    EXPECT_NEAR(pdfWord(words, "IZQ").xMin, firstCell + 0.5 * cellPt, 0.3);
    // Centred: (10 - 3) / 2 = 3.5 cells into the second cell, so 3.5 + 11 + 0.5 + 3.5 = 18.5 cells
    // = 133.2 points.
    EXPECT_NEAR(pdfWord(words, "CEN").xMin, firstCell + cellWidth + 0.5 * cellPt + 3.5 * cellPt, 0.3);
    // Right-aligned: 10 - 3 = 7 cells into the third cell.
    EXPECT_NEAR(pdfWord(words, "DER").xMin, firstCell + 2 * cellWidth + 0.5 * cellPt + 7 * cellPt, 0.3);
    EXPECT_NEAR(pdfWord(words, "IZQ").yMin, 5 * linePt + linePt / 15, 0.5);

    // At 72 dpi a pixel is a point: the title box is grey inside, the heading's inner
    // boundaries are ruled down to the first line only (the second closing leaves them out).
    const QImage page = pdfPage(pdf, 1, 72);
    EXPECT_TRUE(isGrey(page.pixelColor(int(5 * cellPt), int(2 * linePt + 6))));
    EXPECT_FALSE(isGrey(page.pixelColor(int(5 * cellPt), int(6 * linePt - 1))));
    // Adding 0.5 rounds to the nearest pixel: 3.5 × 7.2 + 11 × 7.2 = 104.4 gives 104.
    const int innerBoundary = int(firstCell + cellWidth + 0.5);
    // Looks one pixel either side, as a thin rule may land on either neighbour after rounding.
    auto darkNear = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            if (isDark(page.pixelColor(x + dx, y)))
                return true;
        return false;
    };
    EXPECT_TRUE(darkNear(innerBoundary, int(6.5 * linePt)));
    EXPECT_FALSE(darkNear(innerBoundary, int(7.5 * linePt)));
    // The outer edges, at 3.5 and 3.5 + 33 = 36.5 cells, stay ruled in row 2 after the closing
    // that leaves out the inner boundaries.
    EXPECT_TRUE(darkNear(int(firstCell + 0.5), int(7.5 * linePt)));
    EXPECT_TRUE(darkNear(int(firstCell + 3 * cellWidth + 0.5), int(7.5 * linePt)));
}

TEST(CellBoxes, HeadingsOfManyColumnsAreAccepted)
{
    TempDir dir;
    TPrinter printer;
    printer.Initialize();
    // Landscape, with zero-width columns, so that both counts below fit on a single page.
    printer.SetOrientation(2);
    ASSERT_TRUE(printer.StartDoc("Columnas", dir.file("columns.pdf")));
    // The document must still come out as one page after both headings.
    for (size_t count : {size_t(254), size_t(300)}) {
        std::vector<HeadingColumn> columns(count, HeadingColumn{"x", 0, 0});
        printer.PrintHeader(columns);
        printer.PrintLine();
        printer.PrintCloseHeader(true);
    }
    printer.EndDoc();
    EXPECT_EQ(pdfPageCount(dir.file("columns.pdf")), 1);
}

TEST(CellBoxes, ControlNames)
{
    const std::string ESC = "\x1B";
    struct Case {
        std::string code;
        std::string plain;
        std::string epson;
    };
    // Each name has a plain and an Epson sequence, and only 12, 10, L2 and L4 differ; names that
    // do not match exactly are passed through unchanged.
    const std::vector<Case> cases = {
        {"CO", "\x0F", "\x0F"},
        {"co", "\x12", "\x12"},
        {"EX", "\x0E", "\x0E"},
        {"ex", "\x14", "\x14"},
        {"15", ESC + "g", ESC + "g"},
        {"12", ESC + ":", ESC + "M"},
        {"10", "\x12\x14", ESC + "P"},
        {"NE", ESC + "E", ESC + "E"},
        {"ne", ESC + "F", ESC + "F"},
        {"II", "", ""},
        {"FI", "", ""},
        {"DP", "", ""},
        {"AL", "\r\n", "\r\n"},
        {"AP", "\f", "\f"},
        {"L2", ESC + "J\x12\r", ESC + "J\x12"},
        {"L4", ESC + "J\x09\r", ESC + "J\x09"},
        {"SI", ESC + "S1", ESC + "S1"},
        {"si", ESC + "T", ESC + "T"},
        {"UL", ESC + "-1", ESC + "-1"},
        {"ul", ESC + "-0", ESC + "-0"},
        {"ne ", "ne ", "ne "},
        {"Ne", "Ne", "Ne"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(printControlText(c.code, false), c.plain);
        EXPECT_EQ(printControlText(c.code, true), c.epson);
    }
    // PRINT_CH follows the shared printer's lEpson flag, so the flag is set back to false before
    // the test ends.
    Printer().lEpson = true;
    EXPECT_EQ(PRINT_CH("12"), ESC + "M");
    Printer().lEpson = false;
    EXPECT_EQ(PRINT_CH("12"), ESC + ":");
}

TEST(CellBoxes, SamplePageForAPerson)
{
    OwnProgramFolder folder;
    QDir().mkpath(QString::fromStdString(folder.file("Imagenes")));
    // The logo goes into the Imagenes folder because the picture escape reads only from there.
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 160));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    painter.setFont(QFont("Liberation Sans", 40, QFont::Bold));
    painter.drawText(logo.rect(), Qt::AlignCenter, "LOGO");
    painter.end();
    logo.save(QString::fromStdString(folder.file("Imagenes/logo.png")));

    const std::string pdf = TEST_BINARY_DIR "/sample-page.pdf";
    TPrinter printer;
    printer.Initialize();
    ASSERT_TRUE(printer.StartDoc("Muestra", pdf));
    const std::string ESC = "\x1B";
    // The picture escape has the form ESC | file, width, height |; the text then goes on at the
    // cursor.
    printer.PrintLine({ESC + "|logo.png,40,20|"});
    // Thirty-three cells of indent, then the title in bold, turned off again afterwards.
    printer.Print({"                                 " + PRINT_CH("NE") + "ALBARAN DE ENTREGA" + PRINT_CH("ne")});
    printer.PrintLine({"\n\n\n\n"});
    printer.PrintLine({"10 cpi  0123456789 " "Ñandú €"_ansi});
    printer.PrintLine({PRINT_CH("12") + "12 cpi  0123456789 " + "Ñandú €"_ansi});
    printer.PrintLine({PRINT_CH("15") + "15 cpi  0123456789 " + "Ñandú €"_ansi});
    printer.PrintLine({PRINT_CH("CO") + "17 cpi  0123456789 " + "Ñandú €"_ansi});
    printer.PrintLine({PRINT_CH("EX") + "5 cpi  0123"});
    printer.PrintLine({PRINT_CH("NE") + "bold   0123456789" + PRINT_CH("ne") + " " + PRINT_CH("UL") + "underlined" +
                       PRINT_CH("ul")});
    printer.PrintLine({"\x83\x8C\x8C\x84\x8C\x8C\x85 \x8F\x98\x98\x90\x98\x98\x91 \x9F\x9C\x9D\x9A\x9B"});
    printer.PrintLineOem({"OEM: \xA4\xA5 \x82 \xA1 \xEE \xC9\xCD\xBB"});
    printer.PrintLine();
    printer.PrintLine({" "});
    printer.PrintFillHeader({{"Artículo"_ansi, 20, 0}, {"Cantidad", 10, 6}, {"Importe", 10, 2}});
    const char *rows[][3] = {{"Camisa azul", "2", "39,90"}, {"Pantalón"_ansi, "1", "45,00"}, {"Calcetines", "6", "12,00"}};
    for (const auto &row : rows) {
        printer.PrintLine({std::string(" ") + row[0]});
        // Back to the left margin, then to the quantity's and the amount's columns.
        printer.Print({"\r"});
        // The quantity goes at cell 27 of the same line, because the preceding \r moved back
        // without a line feed.
        printer.Print({std::string(27, ' ') + row[1]});
        printer.Print({"\r"});
        // The amounts are right-aligned to end at cell 43: "39,90" gets 43 - 5 = 38 spaces.
        printer.Print({std::string(43 - std::string(row[2]).size(), ' ') + row[2]});
        // Closing after each row rules that row off inside the filled heading.
        printer.PrintCloseHeader(true);
    }
    printer.PrintLine();
    printer.PrintLine({" "});
    // The total box is 43 cells wide, the same width as the rows above it.
    printer.PrintTitle(43, 2, "TOTAL 96,90", true);
    printer.PrintLine();
    // Two barcode escapes: ESC B, a style byte and four further bytes, then the code, ended by a
    // NUL.
    printer.Print({"  " + ESC + "B" + char(8) + std::string("\x30\x01\xC8\x00", 4) + "501234567890" +
                   std::string(1, '\0') + std::string(30, ' ') + ESC + "B" + char(3) +
                   std::string("\x90\x01\xC8\x00", 4) + "MURVEX-128" + std::string(1, '\0')});
    printer.EndDoc();

    // Exactly one embedded image, the one from the logo escape.
    EXPECT_EQ(pdfImageCount(pdf), 1);
    // Rendered at 300 dpi so that zbar has enough pixels for each bar.
    const QImage page = pdfPage(pdf, 1, 300);
    const std::string png = TEST_BINARY_DIR "/sample-page.png";
    page.save(QString::fromStdString(png));
    const std::string read = zbarDecode(png);
    // The twelve digits given come back with their check digit 0 added.
    EXPECT_NE(read.find("5012345678900\n"), std::string::npos) << read;
    EXPECT_NE(read.find("MURVEX-128\n"), std::string::npos) << read;
}
