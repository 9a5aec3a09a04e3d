/*
 * Writes a listing either to a workbook or to the printer through the same calls: AddColumn for
 * each column, then AddRow, AddGroup, AddTotal, Separator and NewPage in any order, and finally
 * End, which the destructor calls when it has not yet run. The constructor picks the target,
 * showing the print dialog when the caller leaves the choice open. In printer mode, Rejilla1
 * measures the page through Medidas on the first page of each section, starts the document and
 * draws the heading, title and column band. Rejilla2 closes blocks of rows with rules and, at the
 * end of a page, draws the frame and page number. Pages outside nFromPage..nToPage are laid out
 * but not painted, because every drawing call goes through canvas().
 */
#include "listings/desktop/TListado.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/NumberText.h"
#include "common/TextProcs.h"
#include "common/Transform.h"
#include "common/UserMessages.h"
#include "listings/desktop/Imprimir.h"
#include "listings/desktop/ListingWorkbook.h"
#include "printing/TPrinter.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// A function-local static, so an opener installed by setSpreadsheetOpener stays in force for the
// rest of the program; the default one asks the desktop to open the file.
SpreadsheetOpener &installedOpener()
{
    static SpreadsheetOpener opener = [](const std::string &file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(toQt(file)));
    };
    return opener;
}

// Width and decimals a picture gives a column: the picture's length (without the function
// part of an "@" picture) and the characters after its last point.
void deriveFromPicture(WriterColumn &column)
{
    // Only numeric columns, or columns without a width, take measures from their picture. "@E
    // 999,999.99" has 13 characters and its blank at index 2, so the width is 13 - 3 = 10, and the
    // 2 characters after the last point give 2 decimals.
    if (column.picture.empty() || !(column.type == "N" || !column.width))
        return;
    const std::string &picture = column.picture;
    if (!column.width) {
        int width = int(picture.size());
        if (picture[0] == '@') {
            const size_t blank = picture.find(' ');
            // An "@" picture without a blank gets width 0.
            width = blank == std::string::npos ? 0 : width - int(blank + 1);
        }
        column.width = width;
    }
    if (!column.decimals) {
        const size_t point = picture.rfind('.');
        column.decimals = point == std::string::npos ? 0 : int(picture.size() - point - 1);
    }
}

// A number of a column without picture: the text of the number routine with the column's
// decimals (rounded when the value has more, zeros added when it has fewer); a column
// without decimals shows the text as it is.
std::string numberWithDecimals(double number, int decimals)
{
    // If the routine gives "2.5" for 2.5 and the column has 2 decimals, one zero is appended and
    // the result is "2.50"; a text with three decimals is first re-rendered from the value rounded
    // half away from zero.
    std::string text = numberToText(number);
    if (decimals <= 0)
        return text;
    const auto decimalsOf = [](const std::string &t) {
        const size_t point = t.find('.');
        return point == std::string::npos ? 0 : int(t.size() - point - 1);
    };
    if (decimalsOf(text) > decimals)
        text = numberToText(roundHalfAway(number, decimals));
    const int shown = decimalsOf(text);
    if (shown < decimals) {
        if (shown == 0)
            text += '.';
        text.append(size_t(decimals - shown), '0');
    }
    return text;
}

// The codes are the ones Say understands: 2 is right, 6 is centred, anything else is left.
int alignmentCode(const std::string &alignment)
{
    if (alignment == "R")
        return 2;
    if (alignment == "C")
        return 6;
    return 0;
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // Carriage returns before the newline are dropped; a trailing newline adds no empty line,
        // since getline stops at the end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A multi-line cell cut into pieces of at most width characters, at blanks where it can.
std::vector<std::string> wrapCell(const std::string &text, int width)
{
    std::vector<std::string> pieces;
    for (std::string rest : splitLines(text)) {
        do {
            // Leading blanks are dropped from every piece, including the blank a previous cut
            // stopped at. "aaa bbb ccc" at width 5 cuts at the blank at 3 to give "aaa", then
            // "bbb", then "ccc".
            rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
            if (width <= 0 || int(rest.size()) <= width) {
                pieces.push_back(rest);
                break;
            }
            size_t cut = rest.rfind(' ', size_t(width));
            // With no usable blank at or before position width, the piece is cut hard at width
            // characters.
            if (cut == std::string::npos || cut == 0)
                cut = size_t(width);
            pieces.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
        } while (!rest.empty());
    }
    // An empty text still gives one empty piece, so the cell takes up a line.
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

QFont arial(double points, int dpi, bool bold = false)
{
    QFont font("Arial");
    // Points become pixels at the given dpi, rounded, with a minimum of 1; 8 points at 600 dpi
    // gives 66.7 + 0.5, which is 67.
    font.setPixelSize(std::max(1, int(points * dpi / 72.0 + 0.5)));
    font.setBold(bold);
    return font;
}

}  // namespace

SpreadsheetOpener TListado::setSpreadsheetOpener(SpreadsheetOpener opener)
{
    // The previous opener is returned so that the caller can put it back.
    return std::exchange(installedOpener(), std::move(opener));
}

TListado::TListado(const std::string &title, std::optional<bool> &lExcel, std::string &printer, bool dialog,
                   const std::string &pdfFile)
    : m_title(title), m_pdfFile(pdfFile)
{
    // A missing lExcel means the user chooses; the dialog is shown only when dialog is also true,
    // and the index that Select returns is kept so that End can select that printer again.
    const bool asked = !lExcel.has_value();
    if (asked && dialog) {
        m_printerToReturn = Printer().Select(Value());
        m_ok = IMPRIMIR(lExcel, printer, true);
    }
    // When nothing was chosen, the output goes to the printer.
    if (!lExcel)
        lExcel = false;
    m_excel = *lExcel;
    if (!m_ok)
        return;
    if (!m_excel) {
        startPrinter(printer, asked, dialog);
        return;
    }
    m_workbook = ListingWorkbook::create(title);
    if (!m_workbook) {
        MSGSTOP("No se puede abrir Excel");
        m_ok = false;
        return;
    }
    // The file name is kept because End releases the workbook before it opens the file.
    m_sheetFile = m_workbook->fileName();
}

TListado::~TListado()
{
    if (!m_finished)
        End();
}

void TListado::startPrinter(std::string &printer, bool asked, bool dialog)
{
    m_page = 1;
    // A printer that is already printing belongs to an outer document; this listing then neither
    // shows the dialog nor starts or ends a document.
    m_closePrinter = !Printer().IsPrinting();
    if (!asked && m_closePrinter && dialog) {
        m_printerToReturn = Printer().Select(Value());
        std::optional<bool> noSheet = false;
        m_ok = IMPRIMIR(noSheet, printer, true);
    }
    if (!m_ok)
        return;
    if (!Printer().cPrinterName().empty())
        printer = Printer().cPrinterName();
    // Orientation 1 to begin with; Medidas may switch it to 2.
    Printer().SetOrientation(1);
    // The document itself starts with the first page, once the measures have chosen the
    // orientation.
}

void TListado::SetCabecera(const std::string &heading, const std::string &font, bool printDate)
{
    cHeading = heading;
    if (!font.empty())
        cFont = font;
    lFecha = printDate;
}

void TListado::SetLeyenda(const std::string &legend)
{
    cLegend = legend;
    if (m_workbook)
        m_workbook->SetLegend(legend);
}

void TListado::AddColumn(const WriterColumn &given)
{
    WriterColumn column = given;
    deriveFromPicture(column);
    if (m_excel) {
        if (m_workbook)
            m_workbook->AddColumn(column);
        return;
    }
    PrinterColumn added{column.heading, column.width.value_or(0), column.width.value_or(0),
                        column.decimals.value_or(0), column.picture, alignmentCode(column.alignment),
                        column.type};
    // These widths are still counted in characters, plus one separator character each; Medidas
    // turns m_right and the column widths into pixels.
    m_characters += added.width + 1;
    m_right += added.width + 1;
    m_columns.push_back(std::move(added));
}

// --- printer ---------------------------------------------------------------------------------

QPainter *TListado::canvas() const
{
    // m_draw is empty before the first page of a section and false on pages outside the range;
    // canvas is then null and all drawing does nothing.
    return m_draw.value_or(false) ? Printer().oCanvas() : nullptr;
}

QFont TListado::canvasFont() const
{
    if (QPainter *painter = canvas())
        return painter->font();
    // Without a canvas, text is measured with the font chosen through SetFont, or else with the
    // data font.
    return m_chosenFont.value_or(m_fData);
}

void TListado::SetFont(const QFont &font)
{
    m_chosenFont = font;
    if (QPainter *painter = canvas())
        painter->setFont(font);
}

int TListado::TextWidth(const std::string &text) const
{
    return QFontMetrics(canvasFont()).horizontalAdvance(toQt(text));
}

int TListado::TextHeight(const std::string &text) const
{
    // One line for each newline plus one, so "a\nb" is two lines high.
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    return lines * QFontMetrics(canvasFont()).height();
}

bool TListado::ensureDocument()
{
    // When the document belongs to an outer listing, that document is used as it is.
    if (m_documentStarted || !m_closePrinter)
        return true;
    m_documentStarted = Printer().StartDoc(m_title, m_pdfFile);
    if (!m_documentStarted) {
        m_ok = false;
        MSGSTOP("No se ha podido empezar a imprimir el listado en " + (m_pdfFile.empty() ? Printer().cPrinterName() : m_pdfFile) + ".");
    }
    return m_documentStarted;
}

void TListado::Medidas()
{
    TPrinter &printer = Printer();
    int bottomMm = 15;
    bool turned = false;
    // This runs at most twice: turned allows only one change of orientation, after which the
    // measures start again.
    for (;;) {
        const int dpiX = printer.horizontalDpi();
        const int dpiY = printer.verticalDpi();
        // Pixels per millimetre, rounded; 600 dpi gives 23.6 + 0.5, which is 24.
        m_xMM = int(dpiX / 25.4 + 0.5);
        m_yMM = int(dpiY / 25.4 + 0.5);
        m_top = 5 * m_yMM;
        m_bottom = bottomMm * m_yMM;
        m_totalWidth = printer.pageWidthPixels();
        m_totalHeight = printer.pageHeightPixels() - m_top - m_bottom;
        m_offsetX = 0;
        m_fDate = arial(8, dpiY);
        m_fTitle = arial(12, dpiY);
        m_titleHeight = int(QFontMetricsF(m_fTitle).height() + 0.5);

        const bool courier = UPPER(cFont).find("COURIER") != std::string::npos;
        double points = 11;
        bool restart = false;
        for (;;) {
            m_fData = QFont(toQt(cFont));
            m_fData.setStyleHint(QFont::TypeWriter);
            m_fData.setPixelSize(std::max(1, int(points * dpiY / 72.0 + 0.5)));
            const double zero = QFontMetricsF(m_fData).horizontalAdvance(QLatin1Char('0'));
            // The character cell is the width of "0", plus 15% when the font is not Courier.
            m_width = std::max(1, courier ? int(zero + 0.5) : int(zero * 1.15));
            // The font shrinks one point at a time from 11 until the margins and all columns fit
            // the page width, stopping at 4 points. Once 7 points still does not fit, an unturned
            // page that is taller than wide, in a document this listing owns and has not started,
            // is turned once, and sizing restarts at 11 points with a 12 mm bottom margin.
            if ((nLMargin + nRMargin + m_characters) * m_width < m_totalWidth || points <= 4)
                break;
            // A document begun by someone else keeps its orientation.
            if (points - 1 < 7 && !turned && m_closePrinter && !m_documentStarted && printer.nOrientation() == 1 &&
                printer.pageWidthPixels() < printer.pageHeightPixels()) {
                printer.SetOrientation(2);
                bottomMm = 12;
                turned = true;
                restart = true;
                break;
            }
            points -= 1;
        }
        if (restart)
            continue;
        m_dataPoints = points;
        break;
    }
    m_lineHeight = int(QFontMetricsF(m_fData).height() + 0.5);
    // The table is centred: 4800 px of width, 60 characters of 40 px and nLMargin 0 give a left
    // edge of (4800 - 2400) / 2 = 1200.
    m_left = nLMargin * m_width + (m_totalWidth - m_characters * m_width) / 2 + m_offsetX;
    m_right = m_left + m_characters * m_width;
    m_sep = m_width / 2;
    for (PrinterColumn &column : m_columns)
        column.width *= m_width;
    m_fHead = m_fData;
    m_fHead.setFamily("Arial");
    m_fHead.setBold(true);
    m_height = int(QFontMetricsF(m_fHead).height() + 0.5);
}

void TListado::Rejilla1()
{
    // m_draw has no value only before the first page of a section, that is, after construction or
    // after NewPage.
    const bool firstOfSection = !m_draw.has_value();
    if (firstOfSection) {
        Medidas();
        if (!ensureDocument())
            return;
    } else {
        ++m_page;
    }
    // Whether this page is painted depends only on whether its number lies in the requested range.
    m_draw = nFromPage <= m_page && m_page <= nToPage;
    // A page started here and not drawn receives the drawing of the first page in range.
    if (firstOfSection || (*m_draw && m_page > nFromPage))
        Printer().StartPage();
    m_pageOpen = true;
    m_columnsPending = false;
    m_row = m_top;

    QPainter *painter = canvas();
    // The heading goes at the left and the date at the right, in the 8-point font, on one line of
    // title height.
    if (!cHeading.empty() || lFecha) {
        const int margin = std::max(m_offsetX, 5 * m_xMM);
        if (painter)
            painter->setFont(m_fDate);
        Say(margin, m_row, cHeading, 0, 0);
        if (lFecha)
            Say(m_totalWidth - margin - m_totalWidth / 2, m_row, DTOC(today()), m_totalWidth / 2, 2);
        m_row += m_titleHeight;
    }
    if (painter)
        painter->setFont(m_fTitle);
    Say(m_offsetX, m_row, m_title, m_totalWidth, 6);
    // The legend, wrapped inside 5 mm margins, appears only on the first page of a section; later
    // pages leave 1.8 title heights below the title.
    if (firstOfSection && !cLegend.empty()) {
        m_row += int(1.2 * m_titleHeight + 0.5);
        if (painter)
            painter->setFont(m_fDate);
        m_row += Say(m_offsetX + 5 * m_xMM, m_row, cLegend, m_totalWidth - 10 * m_xMM, 6, true);
        m_row += int(0.6 * m_titleHeight + 0.5);
    } else {
        m_row += int(1.8 * m_titleHeight + 0.5);
    }

    m_rowTop = m_row;
    // The column heading band is two heading lines high; the grey fill is inset so that the rules
    // stay visible.
    const int band = 2 * m_height;
    const int inset = std::max(1, m_xMM / 3);
    int x = m_left;
    if (painter)
        painter->setFont(m_fHead);
    for (const PrinterColumn &column : m_columns) {
        // Each cell spans the column width plus one character of separator, as does every column
        // step in the other methods.
        FillRect(x + inset, m_row + inset, x + column.width + m_width, m_row + band);
        Say(x + m_sep, m_row, column.heading, column.width, 6, true);
        x += column.width + m_width;
    }
    Line(m_left, m_row, x, m_row);
    Line(m_left, m_row + band, x, m_row + band);
    m_row += band;
    m_blockTop = m_row;
    m_rows = 0;
    if (painter)
        painter->setFont(m_fData);
}

void TListado::Rejilla2(bool full)
{
    const int tableEnd = m_right;
    if (m_rows > 0) {
        // A quarter line of padding below the last row, then column dividers down to it (the outer
        // edges are left to the full frame), then a rule across.
        m_row += m_lineHeight / 4;
        int x = m_left;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                Line(x, m_blockTop, x, m_row);
            x += m_columns[i].width + m_width;
        }
        Line(m_left, m_row, tableEnd, m_row);
        m_blockTop = m_row;
    }
    if (full) {
        // A full close also frames the table from the top of the column band and prints the page
        // number one heading line below the body.
        Line(m_left, m_rowTop, m_left, m_row);
        Line(tableEnd, m_rowTop, tableEnd, m_row);
        Line(m_left, m_row, tableEnd, m_row);
        if (QPainter *painter = canvas())
            painter->setFont(m_fHead);
        Say(m_offsetX, bodyEnd() + m_height, pageNumberText(m_page), m_totalWidth, 6);
        if (QPainter *painter = canvas())
            painter->setFont(m_fData);
    }
    m_rows = 0;
}

void TListado::newPageIfNeeded(int height)
{
    // After NewPage, or with no page open, a page is started without checking the height;
    // otherwise a new page is started only when height no longer fits.
    if (m_columnsPending || !m_pageOpen) {
        Rejilla1();
        return;
    }
    if (m_row + height > bodyEnd()) {
        EndPage();
        Rejilla1();
    }
}

void TListado::startBlock()
{
    // A block begins on its first row; with no rows, Rejilla2 draws nothing, and the quarter line
    // of padding matches the one it leaves after a block.
    if (m_rows == 0) {
        Rejilla2(false);
        m_row += m_lineHeight / 4;
    }
}

std::string TListado::cellText(const PrinterColumn &column, const Value &value) const
{
    // An empty value prints blank; a picture applies to any type; other non-numbers fall back to
    // displayText.
    if (value.isNil())
        return {};
    if (!column.picture.empty())
        return Transform(value, column.picture);
    if (!value.isNumber())
        return value.isText() ? value.text() : displayText(value);
    return numberCellText(column, value.number());
}

std::string TListado::numberCellText(const PrinterColumn &column, double number) const
{
    // Asterisks only for a number whose text does not fit the column.
    const std::string text = std::isfinite(number) ? numberWithDecimals(number, column.decimals) : std::string();
    // A number that cannot be turned into text also gives asterisks, at least one; with characters
    // 5, "123456" prints as "*****".
    if (text.empty() || (column.characters > 0 && int(text.size()) > column.characters))
        return std::string(size_t(std::max(column.characters, 1)), '*');
    return text;
}

void TListado::AddRow(const Row &row)
{
    if (!m_ok)
        return;
    if (m_excel) {
        m_workbook->AddRow(row);
        return;
    }
    // Room is checked for one line and its padding only; the extra lines of a wrapped cell are
    // checked one by one below.
    newPageIfNeeded(m_lineHeight + m_lineHeight / 4);
    if (!m_ok)
        return;
    startBlock();
    std::vector<std::vector<std::string>> cells(m_columns.size());
    size_t lines = 1;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const PrinterColumn &column = m_columns[i];
        const Value value = i < row.size() ? row[i] : Value();
        // Memo columns wrap at the column width in characters; under an "@E" picture, a piece made
        // only of digits and number signs is formatted again through the picture.
        if (column.type == "M") {
            const int widthInCharacters = m_width > 0 ? column.width / m_width : 0;
            for (std::string &piece : wrapCell(value.isText() ? value.text() : cellText(column, value), widthInCharacters)) {
                if (column.picture.rfind("@E", 0) == 0 && !piece.empty() &&
                    piece.find_first_not_of("0123456789.,-+ ") == std::string::npos)
                    piece = Transform(Value(VAL(piece)), column.picture);
                cells[i].push_back(piece);
            }
        } else {
            cells[i].push_back(cellText(column, value));
        }
        lines = std::max(lines, cells[i].size());
    }
    for (size_t line = 0; line < lines; ++line) {
        // Extra lines of a tall row carry on to a new page; the first line was already checked by
        // newPageIfNeeded.
        if (line > 0 && m_row + m_lineHeight > bodyEnd()) {
            EndPage();
            Rejilla1();
            startBlock();
        }
        int x = m_left;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (line < cells[i].size())
                Say(x + m_sep, m_row, cells[i][line], m_columns[i].width, m_columns[i].alignment);
            x += m_columns[i].width + m_width;
        }
        m_row += m_lineHeight;
        ++m_rows;
    }
}

void TListado::AddGroup(const std::vector<std::string> &lines)
{
    if (!m_ok)
        return;
    if (m_excel) {
        m_workbook->AddGroup(lines);
        return;
    }
    std::vector<std::string> shown;
    for (const std::string &line : lines)
        if (!line.empty())
            shown.push_back(line.substr(0, 1024));
    // The group needs its lines plus one line above, one below and one more line.
    newPageIfNeeded((3 + int(shown.size())) * m_lineHeight);
    if (!m_ok)
        return;
    Rejilla2(false);
    m_row += m_lineHeight;
    for (const std::string &line : shown) {
        Say(m_left + m_sep, m_row, line, 0, 0);
        m_row += m_lineHeight;
    }
    m_row += m_lineHeight;
    Line(m_left, m_row, m_right, m_row);
    m_blockTop = m_row;
}

void TListado::AddTotal(const std::string &label, const Row &total)
{
    if (!m_ok)
        return;
    // An empty label becomes "* Total"; otherwise each line of the label is one line.
    std::vector<std::string> labels = label.empty() ? std::vector<std::string>{"* Total"} : splitLines(label);
    if (m_excel) {
        m_workbook->AddTotal(labels, total);
        return;
    }
    newPageIfNeeded((int(labels.size()) + 1) * m_lineHeight + m_lineHeight / 2);
    if (!m_ok)
        return;
    Rejilla2(false);
    m_row += m_lineHeight / 2;
    for (const std::string &line : labels) {
        Say(m_left + m_sep, m_row, line, 0, 0);
        m_row += m_lineHeight;
    }
    int x = m_left;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Value value = i < total.size() ? total[i] : Value();
        std::string text;
        // Text prints as it is; other values follow the picture, then the column's decimals for
        // numbers, then TOSTR.
        if (value.isText())
            text = value.text();
        else if (!value.isNil())
            text = !m_columns[i].picture.empty() ? Transform(value, m_columns[i].picture)
                   : value.isNumber()              ? numberCellText(m_columns[i], value.number())
                                                   : TOSTR(value);
        Say(x + m_sep, m_row, text, m_columns[i].width, m_columns[i].alignment);
        x += m_columns[i].width + m_width;
    }
    m_row += m_lineHeight + m_lineHeight / 4;
    m_blockTop = m_row;
    // Resetting the count leaves the total out of the next block's column dividers, which start
    // from m_blockTop below it.
    m_rows = 0;
}

void TListado::Separator()
{
    if (m_excel) {
        if (m_workbook)
            m_workbook->Separator();
        return;
    }
    // In printer mode, only a block that has rows is closed.
    if (m_rows > 0)
        Rejilla2(false);
}

void TListado::EndPage()
{
    if (m_excel) {
        if (m_workbook)
            m_workbook->EndPage();
        return;
    }
    if (!m_pageOpen)
        return;
    Rejilla2(true);
    if (m_draw.value_or(false))
        Printer().EndPage();
    m_pageOpen = false;
}

void TListado::NewPage(const std::string &title)
{
    if (!m_ok)
        return;
    if (m_excel) {
        m_workbook->NewSheet(title);
        return;
    }
    EndPage();
    m_title = title;
    // A new section: its columns must be added again, the cleared m_draw makes Rejilla1 measure
    // again, and the page count moves on here because the first page of a section does not
    // increment it.
    m_columns.clear();
    m_characters = 0;
    m_right = -1;
    m_draw.reset();
    m_columnsPending = true;
    ++m_page;
}

void TListado::End()
{
    // End runs at most once.
    if (m_finished)
        return;
    m_finished = true;
    if (m_excel) {
        if (!m_ok || !m_workbook)
            return;
        const bool written = m_workbook->close();
        m_workbook.reset();
        // A workbook that cannot be written and a file that cannot be opened show the same
        // message.
        if (!written || !installedOpener()(m_sheetFile))
            MSGSTOP("No se puede abrir Excel");
        return;
    }
    TPrinter &printer = Printer();
    if (m_ok) {
        // After NewPage with nothing added, the new title still gets a page.
        if (m_columnsPending)
            Rejilla1();
        EndPage();
        if (m_closePrinter && m_documentStarted)
            printer.EndDoc(true);
    }
    // The settings the print dialog saved (nothing was saved when it was not shown).
    if (printer.aBackup)
        printer.Restore();
    // The printer that was selected before the dialog is selected again when it differs.
    if (m_printerToReturn >= 0 && m_printerToReturn != printer.nPrinterIndex)
        printer.Select(Value(m_printerToReturn));
}

// --- drawing -----------------------------------------------------------------------------------

int TListado::Say(int x, int y, const std::string &text, int width, int alignment, bool wrap)
{
    QPainter *painter = canvas();
    if (!painter)
        return 0;
    const QString shown = toQt(text);
    const QFontMetrics metrics(painter->font());
    if (width <= 0)
        width = metrics.horizontalAdvance(shown);
    int flags = alignment == 2 ? Qt::AlignRight : alignment == 6 ? Qt::AlignHCenter : Qt::AlignLeft;
    if (wrap) {
        // Wrapped text may run to one line below the end of the body; the height used is returned
        // so that callers can move down by it.
        const QRect box(x, y, width, std::max(1, bodyEnd() + m_lineHeight - y));
        const QRect used = painter->boundingRect(box, flags | Qt::TextWordWrap, shown);
        painter->drawText(box, flags | Qt::TextWordWrap, shown);
        return used.height();
    }
    // Text wider than the cell is not clipped and runs past it.
    painter->drawText(QRect(x, y, width, metrics.height()), flags | Qt::TextSingleLine | Qt::TextDontClip, shown);
    return metrics.height();
}

void TListado::Line(int x1, int y1, int x2, int y2)
{
    if (QPainter *painter = canvas()) {
        painter->save();
        // The pen is a sixth of a millimetre, at least 2 px: 24 px/mm gives 4 px.
        painter->setPen(QPen(Qt::black, std::max(2, m_xMM / 6)));
        painter->drawLine(x1, y1, x2, y2);
        painter->restore();
    }
}

void TListado::FillRect(int x1, int y1, int x2, int y2)
{
    // A QRect built from two points includes both, so subtracting 1 leaves the right and bottom
    // edges out.
    if (QPainter *painter = canvas())
        painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), QColor(160, 160, 160));
}

std::string CCOL2LETRA(int column)
{
    if (column < 1)
        return {};
    if (column <= 26)
        return std::string(1, char('A' + column - 1));
    // Two letters after Z: 27 is "AA", 52 is "AZ", 53 is "BA", and 702 is "ZZ".
    return std::string(1, char('A' + (column - 1) / 26 - 1)) + char('A' + (column - 1) % 26);
}

std::string pageNumberText(int page)
{
    std::string number = std::to_string(page);
    // The number is padded with blanks to four characters, and longer numbers get one blank: 7
    // gives "   7" and 12345 gives " 12345".
    number.insert(0, number.size() < 4 ? 4 - number.size() : 1, ' ');
    return "Página"_ansi + number;
}
