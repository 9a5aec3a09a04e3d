#pragma once
// The paged listing writer: a table given column by column and row by row, either drawn on
// the printer object's pages (title, column headings band, ruled blocks of rows, group
// headings, totals, page numbers, the data font shrunk to fit and the page turned to
// landscape when it does not), or written into a spreadsheet file that the desktop opens.
#include "listings/ListingWriter.h"

#include <QFont>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListingWorkbook;
class QPainter;

// Hands the written spreadsheet file to the desktop's program for it; false when that fails.
using SpreadsheetOpener = std::function<bool(const std::string &file)>;

class TListado : public ListingWriter
{
public:
    // lExcel none asks the user (print dialog, when dialog is true) and receives the choice;
    // printer names the printer to offer first and receives the one chosen. With pdfFile the
    // printed document goes to that file instead of the printer.
    TListado(const std::string &title, std::optional<bool> &lExcel, std::string &printer, bool dialog = true,
             const std::string &pdfFile = {});
    ~TListado() override;
    TListado(const TListado &) = delete;
    TListado &operator=(const TListado &) = delete;

    static SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener);

    std::string cHeading;   // printed at the top left of every page
    int nLMargin = 0;       // extra margins, in characters
    int nRMargin = 0;
    std::string cFont = "Courier New";  // face of the data font
    int nFromPage = 1;      // pages actually drawn
    int nToPage = 999999;
    bool lFecha = false;    // the date at the top right of every page
    std::string cLegend;

    bool lOk() const override { return m_ok; }
    bool lExcel() const { return m_excel; }
    int nPage() const { return m_page; }
    // The data font size the page measures settled on (0 before the first page).
    double dataPointSize() const { return m_dataPoints; }
    // The spreadsheet file written (empty for the printer).
    const std::string &cSheetFile() const { return m_sheetFile; }

    void SetCabecera(const std::string &heading, const std::string &font, bool printDate) override;
    void SetLeyenda(const std::string &legend) override;
    void AddColumn(const WriterColumn &column) override;
    void AddGroup(const std::vector<std::string> &lines) override;
    void AddRow(const Row &row) override;
    // Several label lines are given separated by line feeds.
    void AddTotal(const std::string &label, const Row &total) override;
    void Eject() override { EndPage(); }
    void End() override;
    void Separator();
    void EndPage();
    // A new section: a new title and no columns; a new page or a new worksheet.
    void NewPage(const std::string &title);

    // The printer canvas's font and text measures in printer pixels, for code that draws
    // on the pages itself. Before a page is drawn the measures use the font last set, or
    // the data font.
    void SetFont(const QFont &font);
    int TextWidth(const std::string &text) const;
    int TextHeight(const std::string &text = "0") const;

private:
    struct PrinterColumn
    {
        std::string heading;
        int width = 0;  // characters until the measures are taken, then pixels
        int characters = 0;
        int decimals = 0;
        std::string picture;
        int alignment = 0;  // 2 right, 6 centred, 0 left
        std::string type;
    };

    void startPrinter(std::string &printer, bool asked, bool dialog);
    void Medidas();
    void Rejilla1();
    void Rejilla2(bool full = true);
    bool ensureDocument();
    void newPageIfNeeded(int height);
    void startBlock();
    std::string cellText(const PrinterColumn &column, const Value &value) const;
    // A number in a column without picture, as a cell or a total shows it: asterisks when its
    // text does not fit the column.
    std::string numberCellText(const PrinterColumn &column, double number) const;
    int Say(int x, int y, const std::string &text, int width, int alignment, bool wrap = false);
    void Line(int x1, int y1, int x2, int y2);
    void FillRect(int x1, int y1, int x2, int y2);
    QPainter *canvas() const;
    QFont canvasFont() const;
    int bodyEnd() const { return m_top + m_totalHeight; }

    std::string m_title;
    bool m_ok = true;
    bool m_excel = false;
    bool m_finished = false;

    // Printer side.
    std::vector<PrinterColumn> m_columns;
    std::string m_pdfFile;
    bool m_closePrinter = false;
    bool m_documentStarted = false;
    int m_printerToReturn = -1;
    bool m_columnsPending = true;  // the headings of this section are not out yet
    bool m_pageOpen = false;
    std::optional<bool> m_draw;  // none before the first page of a section
    int m_page = 0;
    int m_characters = 0;  // columns' widths plus one character each
    int m_left = 0, m_right = -1, m_top = 0, m_bottom = 0, m_totalWidth = 0, m_totalHeight = 0, m_offsetX = 0;
    int m_xMM = 0, m_yMM = 0;
    int m_width = 0, m_height = 0, m_lineHeight = 0, m_titleHeight = 0, m_sep = 0;
    int m_row = 0, m_rowTop = 0, m_blockTop = 0, m_rows = 0;
    double m_dataPoints = 0;
    QFont m_fDate, m_fTitle, m_fHead, m_fData;
    std::optional<QFont> m_chosenFont;

    // Spreadsheet side.
    std::unique_ptr<ListingWorkbook> m_workbook;
    std::string m_sheetFile;
};

// Column letters of the spreadsheet: 1 A, 26 Z, 27 AA ... up to ZZ.
std::string CCOL2LETRA(int column);

// The page line under each page's table: "Página" and the number right-aligned in four
// characters ("Página   7", "Página 174"), a blank kept before a longer number.
std::string pageNumberText(int page);
