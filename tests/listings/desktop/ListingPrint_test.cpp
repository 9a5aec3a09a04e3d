// The listing writer on the printer: the data font shrinks and the page turns when the
// columns do not fit, an empty listing still has its title page, page ranges, groups and
// totals on the page, and the printer settings as they were afterwards.
#include "PdfText.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"
#include "printing/TPrinter.h"
#include "listings/desktop/TListado.h"
#include "tests/support/TempDir.h"

#include <QFontMetrics>

#include <cctype>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The text with every run of blanks as one blank (the page number is right-aligned).
std::string squeezed(const std::string &text)
{
    // Keeps a blank only when the text built so far does not already end in one, so "Página   1"
    // becomes "Página 1"; a leading blank survives as a single blank, which printedRows strips.
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// The rows of a printed listing: each line's words after its first, under that first word.
// A total's cells are on the line after its label (a line isTotalLabel tells), under the label.
std::map<std::string, std::string> printedRows(const std::string &pdf,
                                               const std::function<bool(const std::string &line)> &isTotalLabel)
{
    // Reads the whole PDF's text line by line; each line is squeezed and loses its one leading
    // blank, and empty lines are skipped without becoming the previous line.
    std::istringstream text(pdfText(pdf));
    std::map<std::string, std::string> rows;
    std::string previous;
    for (std::string line; std::getline(text, line);) {
        std::string words = squeezed(line);
        if (!words.empty() && words.front() == ' ')
            words.erase(0, 1);
        if (words.empty())
            continue;
        const size_t blank = words.find(' ');
        // A line after a total label is stored whole under that label, so the label line must hold
        // no cell of its own; a later line with the same first word overwrites an earlier entry.
        if (isTotalLabel(previous))
            rows[previous] = words;
        else if (blank != std::string::npos)
            rows[words.substr(0, blank)] = words.substr(blank + 1);
        // The label test sees the line as squeezed and stripped, so a predicate compares against
        // "Total" rather than a padded line.
        previous = words;
    }
    return rows;
}

// Builds a listing of columns "Col1" to "ColN", each of type C and width 10, whose cells read
// "r<row>c<column>"; the PDF is written by End and only its path is returned, and the default
// range 1 to 999999 prints every page.
std::string printListing(const std::string &pdf, int columns, int rows, int fromPage = 1, int toPage = 999999)
{
    // excel is false so the writer prints to the PDF path; the spreadsheet tests pass true
    // instead.
    std::optional<bool> excel = false;
    std::string printer;
    TListado listing("Listado de prueba", excel, printer, false, pdf);
    EXPECT_TRUE(listing.lOk());
    // The page range is set before any row is added.
    listing.nFromPage = fromPage;
    listing.nToPage = toPage;
    for (int i = 1; i <= columns; ++i)
        listing.AddColumn({"Col" + std::to_string(i), "C", 10, 0, "", ""});
    for (int r = 1; r <= rows; ++r) {
        Row row;
        for (int i = 1; i <= columns; ++i)
            row.emplace_back("r" + std::to_string(r) + "c" + std::to_string(i));
        listing.AddRow(row);
    }
    listing.End();
    return pdf;
}

TEST(ListingPrint, WideListingsTurnTheA4PageToLandscape)
{
    TempDir dir;
    struct Case
    {
        int columns;
        bool landscape;
    };
    // Thirty columns of 10 characters cannot fit across a portrait A4 page, while 12 and 3 can.
    for (const Case &c : {Case{30, true}, Case{12, false}, Case{3, false}}) {
        SCOPED_TRACE(c.columns);
        const std::string pdf = printListing(dir.file("ancho" + std::to_string(c.columns) + ".pdf"), c.columns, 3);
        const PdfPageSize size = pdfPageSize(pdf);
        ASSERT_GT(size.width, 0);
        EXPECT_EQ(size.width > size.height, c.landscape);
        const std::string text = pdfText(pdf);
        // Finding both the last heading and the last cell of the third row shows no column was cut
        // off the page.
        EXPECT_NE(text.find("Col" + std::to_string(c.columns)), std::string::npos) << "the last column is on the page";
        EXPECT_NE(text.find("r3c" + std::to_string(c.columns)), std::string::npos) << text;
    }
    // The writer turns the shared printer for the wide listing, so after all three listings it
    // must report orientation 1 again.
    EXPECT_EQ(Printer().nOrientation(), 1) << "the printer is portrait again afterwards";
}

TEST(ListingPrint, TheDataFontShrinksFromElevenPoints)
{
    TempDir dir;
    struct Case
    {
        int columns;
        double lowest, highest;
    };
    // 3 columns of 11 characters fit at 11 points; 12 need less than 11 but not below 7;
    // 30 only fit turned, at a small size.
    for (const Case &c : {Case{3, 11, 11}, Case{12, 7, 10}, Case{30, 4, 6}}) {
        std::optional<bool> excel = false;
        std::string printer;
        TListado listing("Medidas", excel, printer, false, dir.file("m.pdf"));
        for (int i = 0; i < c.columns; ++i)
            listing.AddColumn({"C", "C", 10, 0, "", ""});
        // The data size is read only once the columns are fixed and a row has been added.
        listing.AddRow({Value("x")});
        EXPECT_GE(listing.dataPointSize(), c.lowest) << c.columns;
        EXPECT_LE(listing.dataPointSize(), c.highest) << c.columns;
        // All three listings write to the same m.pdf; only the measured sizes matter here.
        listing.End();
    }
}

TEST(ListingPrint, AnEmptyListingStillPrintsItsTitleAndHeadings)
{
    TempDir dir;
    // Four columns and no rows at all.
    const std::string pdf = printListing(dir.file("vacio.pdf"), 4, 0);
    EXPECT_EQ(pdfPages(pdf), 1);
    // Squeezed so that the right-aligned "Página    1" matches "Página 1".
    const std::string text = squeezed(pdfText(pdf));
    for (const char *expected : {"Listado de prueba", "Col1", "Col4", "Página 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(ListingPrint, APageRangePrintsOnlyThosePages)
{
    TempDir dir;
    // Three hundred rows must give at least four pages, so that the range 2 to 3 has pages on both
    // sides of it.
    const std::string all = printListing(dir.file("todo.pdf"), 3, 300);
    const int pages = pdfPages(all);
    ASSERT_GE(pages, 4);
    EXPECT_NE(squeezed(pdfText(all, pages)).find("Página " + std::to_string(pages)), std::string::npos);

    // Printing pages 2 to 3 gives a two-page PDF whose pages keep the numbers they have in the
    // whole listing.
    const std::string some = printListing(dir.file("parte.pdf"), 3, 300, 2, 3);
    ASSERT_EQ(pdfPages(some), 2);
    const std::string first = squeezed(pdfText(some, 1));
    const std::string second = squeezed(pdfText(some, 2));
    EXPECT_NE(first.find("Página 2"), std::string::npos) << first;
    EXPECT_NE(second.find("Página 3"), std::string::npos);
    EXPECT_EQ(first.find("r1c1 "), std::string::npos) << "the first page's rows are not printed";
    // The first 200 characters of page 2 must match whether it was printed alone or as part of the
    // whole listing.
    EXPECT_EQ(squeezed(pdfText(all, 2)).substr(0, 200), first.substr(0, 200)) << "page 2 as the whole listing has it";
}

TEST(ListingPrint, GroupsTotalsPicturesAndMultiLineCells)
{
    TempDir dir;
    const std::string pdf = dir.file("grupos.pdf");
    {
        std::optional<bool> excel = false;
        std::string printer;
        TListado listing("Ventas por zona", excel, printer, false, pdf);
        // The header text and the legend are both expected on the page.
        listing.SetCabecera("Mi empresa", "", true);
        listing.SetLeyenda("Desde el 1 de enero");
        listing.AddColumn({"Artículo"_ansi, "C", 12, 0, "", ""});
        // No width or decimals, only a picture; the expected text shows it as a dot for thousands
        // and a comma for decimals, so 1234.5 prints as "1.234,50".
        listing.AddColumn({"Importe", "N", std::nullopt, std::nullopt, "@E 999,999.99", "R"});
        // A memo of width 12: the expected text finds "una nota" and "bastante" apart, as the long
        // note breaks over lines.
        listing.AddColumn({"Notas", "M", 12, 0, "", ""});
        listing.AddGroup({"Zona: Norte", "", "Responsable: Ana"});
        listing.AddRow({Value("Mesa"), Value(1234.5), Value("una nota bastante larga")});
        listing.AddRow({Value("Silla"), Value(-3.0), Value()});
        listing.AddTotal("Subtotal", {Value(), Value(1231.5), Value()});
        // A total with an empty label; the page is expected to hold "* Total", which the other
        // label, "Subtotal", does not contain.
        listing.AddTotal({}, {Value(), Value(1231.5), Value("fin")});
        listing.End();
    }
    const std::string text = pdfText(pdf);
    for (const char *expected : {"Mi empresa", "Desde el 1 de enero", "Zona: Norte", "Responsable: Ana", "1.234,50", "-3,00",
                                 "Subtotal", "1.231,50", "* Total", "fin", "una nota", "bastante", "Artículo"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(ListingPrint, NumbersWithoutPictureComeOutAsMeant)
{
    TempDir dir;
    const std::string pdf = dir.file("importes.pdf");
    {
        std::optional<bool> excel = false;
        std::string printer;
        TListado listing("Importes", excel, printer, false, pdf);
        listing.AddColumn({"Concepto", "C", 10, 0, "", ""});
        // A number column of width 20 with no decimals and no picture, so each value is written in
        // its own shortest form.
        listing.AddColumn({"Importe", "N", 20, 0, "", "R"});
        listing.AddRow({Value("uno"), Value(1234567.89)});
        listing.AddRow({Value("dos"), Value(99999999.99)});
        listing.AddRow({Value("tres"), Value(1e-12)});
        // The sum is expected as "101234567.88".
        listing.AddTotal("Total", {Value(), Value(1234567.89 + 99999999.99)});
        listing.End();
    }
    const std::string text = pdfText(pdf);
    for (const char *expected : {"1234567.89", "99999999.99", "0.000000000001", "101234567.88"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // None of these digit runs may appear, as they would only come from a longer rendering of the
    // values than the expected ones.
    for (const char *noise : {"8899", "9899", "8799"})
        EXPECT_EQ(text.find(noise), std::string::npos) << noise << "\n" << text;
}

TEST(ListingPrint, NumberCellsAreTheNumberRoutinesTextWithTheColumnsDecimals)
{
    // Each value in a wide column without decimals, a column of 2 decimals and a narrow one.
    const struct
    {
        double value;
        const char *wide;
        const char *twoDecimals;
        const char *narrow;
    } cases[] = {
        {12345678901.25, "12345678901.25", "12345678901.25", "*****"},
        {123456789012345.6, "123456789012346", "123456789012346.00", "*****"},
        {173983608347988992.0, "173983608347989000", "173983608347989000.00", "*****"},
        {258646894.2814865, "258646894.281487", "258646894.28", "*****"},
        {1e-21, "0.000000000000000000001", "0.00", "*****"},
        {2.5e-25, "0.00000000000000000000000025", "0.00", "*****"},
        {1234.5, "1234.5", "1234.50", "*****"},
        {-2.675, "-2.675", "-2.68", "*****"},
        {12.5, "12.5", "12.50", "12.5"},
        {-1234, "-1234", "-1234.00", "-1234"},
    };
    // The page stays in the build folder for a person to look at.
    const std::string pdf = TEST_BINARY_DIR "/numeros.pdf";
    // One total cell per column, started at 0.0; columns 1 to 3 add up every value, and cell 0 is
    // emptied afterwards because "Fila" is a text column.
    Row total(4, Value(0.0));
    {
        std::optional<bool> excel = false;
        std::string printer;
        TListado listing("Números"_ansi, excel, printer, false, pdf);
        listing.AddColumn({"Fila", "C", 4, 0, "", ""});
        listing.AddColumn({"Ancha", "N", 30, 0, "", "R"});
        listing.AddColumn({"Dos", "N", 30, 2, "", "R"});
        listing.AddColumn({"Estrecha", "N", 5, 0, "", "R"});
        int n = 0;
        for (const auto &c : cases) {
            listing.AddRow({Value("f" + std::to_string(++n)), Value(c.value), Value(c.value), Value(c.value)});
            for (size_t i = 1; i < 4; ++i)
                total[i] = total[i].number() + c.value;
        }
        total[0] = Value();
        listing.AddTotal("Total", total);
        listing.End();
    }
    // The line after "Total" holds that total's cells.
    std::map<std::string, std::string> rows = printedRows(pdf, [](const std::string &line) { return line == "Total"; });
    int n = 0;
    for (const auto &c : cases) {
        const std::string row = "f" + std::to_string(++n);
        SCOPED_TRACE(row);
        // The wide column's text is exactly what TOSTR gives for the value.
        EXPECT_EQ(c.wide, TOSTR(Value(c.value)));
        // After squeezing, the three number cells follow the row name with one blank between each:
        // 12.5 fits the 5-character column as "12.5", while 1234.5 does not and becomes "*****".
        EXPECT_EQ(rows[row], std::string(c.wide) + " " + c.twoDecimals + " " + c.narrow);
    }
    // The total of a column is written the same way, with its decimals.
    EXPECT_EQ(rows["Total"].rfind(TOSTR(total[1]) + " ", 0), 0u) << rows["Total"];
}

// A total in a number column is written as a cell of that column: asterisks when it does not
// fit, never spilling over the column beside it.
TEST(ListingPrint, ATotalTooWideForItsColumnIsWrittenAsItsCellsAre)
{
    // Narrow is 6 wide with no decimals and Dos is 8 wide with 2: -12345.25 needs 9 characters and
    // turns to six asterisks, while -1234.5 written as "-1234.50" needs exactly 8 and fits.
    const struct
    {
        double narrow, twoDecimals, pictured;
        const char *narrowText, *twoDecimalsText;  // as a cell and as a total
    } cases[] = {
        {12.5, 12.5, 12.5, "12.5", "12.50"},
        {1234567.5, 123456.7, 12345.5, "******", "********"},
        {-12345.25, -1234.5, -999.0, "******", "-1234.50"},
        {123456, 12345.678, 1.0, "123456", "12345.68"},
        {1234567, -12345.678, 0.5, "******", "********"},
    };
    TempDir dir;
    const std::string pdf = dir.file("totales.pdf");
    {
        std::optional<bool> excel = false;
        std::string printer;
        TListado listing("Totales", excel, printer, false, pdf);
        listing.AddColumn({"Fila", "C", 4, 0, "", ""});
        listing.AddColumn({"Estrecha", "N", 6, 0, "", "R"});
        listing.AddColumn({"Dos", "N", 8, 2, "", "R"});
        listing.AddColumn({"Foto", "N", std::nullopt, std::nullopt, "@E 9,999.99", "R"});
        listing.AddColumn({"Nota", "C", 4, 0, "", ""});
        int n = 0;
        for (const auto &c : cases) {
            ++n;
            listing.AddRow({Value("f" + std::to_string(n)), Value(c.narrow), Value(c.twoDecimals), Value(c.pictured),
                            Value("fin")});
            // Each row is followed by a total labelled "T<n>" that carries the same values, so
            // both should print alike.
            listing.AddTotal("T" + std::to_string(n),
                             {Value(), Value(c.narrow), Value(c.twoDecimals), Value(c.pictured), Value("fin")});
        }
        listing.End();
    }
    // A label is a "T" followed by a digit, so no heading or other line counts as one.
    std::map<std::string, std::string> rows = printedRows(pdf, [](const std::string &line) {
        return line.size() > 1 && line[0] == 'T' && std::isdigit(static_cast<unsigned char>(line[1]));
    });
    int n = 0;
    for (const auto &c : cases) {
        const std::string number = std::to_string(++n);
        SCOPED_TRACE(number);
        const std::string row = rows["f" + number];
        EXPECT_EQ(row.rfind(std::string(c.narrowText) + " " + c.twoDecimalsText + " ", 0), 0u) << row;
        // The row has to end in " fin", showing that no number ran over into the Nota column.
        EXPECT_EQ(row.size() > 4 ? row.substr(row.size() - 4) : row, " fin") << row;
        // A total line must read exactly as its cell row does, asterisks included.
        EXPECT_EQ(rows["T" + number], row);
    }
}

TEST(ListingPrint, ThePageNumberStandsRightAlignedInFourCharacters)
{
    const struct
    {
        int page;
        const char *text;
    } cases[] = {{1, "Página   1"}, {74, "Página  74"}, {174, "Página 174"}, {1000, "Página 1000"}};
    for (const auto &c : cases)
        EXPECT_EQ(ansiToUtf8(pageNumberText(c.page)), c.text);
}

// Code that draws on the pages itself sets the canvas's font and measures its texts.
TEST(ListingPrint, TextIsMeasuredInTheCanvasFont)
{
    TempDir dir;
    std::optional<bool> excel = false;
    std::string printer;
    TListado listing("Medidas de texto", excel, printer, false, dir.file("t.pdf"));
    ASSERT_TRUE(listing.lOk());
    // Pixel sizes are used so that QFontMetrics of these same fonts gives the widths to expect.
    QFont small("DejaVu Sans"), large("DejaVu Sans");
    small.setPixelSize(20);
    large.setPixelSize(60);
    listing.SetFont(small);  // before any page: the font is kept for the measures
    EXPECT_EQ(listing.TextWidth("Total"), QFontMetrics(small).horizontalAdvance("Total"));
    listing.AddColumn({"Col", "C", 10, 0, "", ""});
    listing.AddRow({Value("r1")});
    // A page is drawn: the canvas holds the data font until one is set.
    EXPECT_NE(listing.TextWidth("Total"), QFontMetrics(small).horizontalAdvance("Total"));
    listing.SetFont(large);
    // Empty text is 0 wide but one line high, and "uno\ndos" counts as two lines high.
    const struct { const char *text; int width, height; } cases[] = {
        {"Total", QFontMetrics(large).horizontalAdvance("Total"), QFontMetrics(large).height()},
        {"", 0, QFontMetrics(large).height()},
        {"uno\ndos", QFontMetrics(large).horizontalAdvance("uno\ndos"), 2 * QFontMetrics(large).height()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(listing.TextWidth(c.text), c.width) << c.text;
        EXPECT_EQ(listing.TextHeight(c.text), c.height) << c.text;
    }
    listing.End();
}

TEST(ListingPrint, APrinterThatCannotStartIsSaidAndNothingIsDrawn)
{
    TempDir dir;
    std::vector<std::string> boxes;
    const StopBoxHandler previous = setStopBoxHandler([&](const std::string &text, const std::string &) { boxes.push_back(text); });
    // The folders on this path do not exist, so printing cannot start.
    const std::string pdf = dir.file("no/existe/listado.pdf");
    printListing(pdf, 3, 10);
    // The earlier handler is restored before any assertion, so a failing check cannot leave this
    // one installed.
    setStopBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No se ha podido empezar a imprimir el listado en " + pdf + ".");
    // The shared printer must not be left in the middle of a print job.
    EXPECT_FALSE(Printer().IsPrinting());
}

}  // namespace
