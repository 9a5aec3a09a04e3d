#pragma once
// The spreadsheet side of the listing writer: an .xlsx workbook in the user's private
// temporary folder, one worksheet per section. Row 1 holds the title, row 3 the column
// headings (or the legend, the headings then in row 5), the listing starts two rows below
// the headings; column A is a narrow margin. Text cells are always written as text.
#include "listings/ListingWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class ListingWorkbook
{
public:
    // None when the file cannot be made.
    static std::unique_ptr<ListingWorkbook> create(const std::string &title);
    ~ListingWorkbook();
    ListingWorkbook(const ListingWorkbook &) = delete;
    ListingWorkbook &operator=(const ListingWorkbook &) = delete;

    const std::string &fileName() const { return m_file; }

    void AddColumn(const WriterColumn &column);
    void SetLegend(const std::string &legend) { m_legend = legend; }
    void AddRow(const Row &row);
    void AddGroup(const std::vector<std::string> &lines);
    void AddTotal(const std::vector<std::string> &labels, const Row &total);
    void Separator() { ++m_row; }
    // Gives the worksheet its column formats and widths.
    void EndPage();
    void NewSheet(const std::string &title);
    // Finishes the sheet and writes the file; false when it could not be written.
    bool close();

private:
    struct SheetColumn
    {
        std::string heading;
        std::string type;
        int width = 0;
        int decimals = 0;
        std::string picture;
        std::string alignment;
        size_t longest = 0;  // longest text shown, for the automatic width
    };
    struct Style
    {
        std::string numberFormat;
        int align = 0;
        bool bold = false;
        double size = 10;
        bool wrap = false;
        bool fill = false;
        bool top = true;
        friend auto operator<=>(const Style &, const Style &) = default;
    };

    ListingWorkbook(lxw_workbook *workbook, std::string file);
    lxw_format *format(const Style &style);
    Style columnStyle(const SheetColumn &column) const;
    void openSheet(const std::string &title);
    void writeHeadings();
    void writeText(int row, int column, const std::string &text, lxw_format *format);
    // The text centred across the row's columns 1 to last (the others blank in its format).
    void writeAcross(int row, int last, const std::string &text, Style style);
    void writeCell(int row, size_t column, const Value &value);

    lxw_workbook *m_workbook;
    std::string m_file;
    std::map<Style, lxw_format *> m_formats;
    std::vector<std::string> m_sheetNames;
    lxw_worksheet *m_sheet = nullptr;
    std::string m_title;
    std::string m_legend;
    std::vector<SheetColumn> m_columns;
    bool m_headingsDue = true;
    bool m_formatted = false;
    int m_row = 5;  // 1-based sheet row of the next output
};

// The picture's number format in the file's own syntax (point for decimals, comma between
// thousands): "#,##0.00;-#,##0.00" and so on; "@" for text, a day-month-year format for dates.
std::string sheetNumberFormat(const std::string &type, int decimals, const std::string &picture);
// A title made fit to name a worksheet: at most 31 characters, no trailing blanks, "/"
// written "-", and none of the characters a sheet name cannot hold.
std::string sheetName(const std::string &title);
