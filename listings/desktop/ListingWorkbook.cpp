/*
 * Writes a listing into an .xlsx file with libxlsxwriter. create reserves a temporary file, opens
 * the workbook and the first sheet. Then AddColumn declares the columns, and AddRow, AddGroup and
 * AddTotal write from m_row down. The first of these calls on a sheet writes the title and
 * headings once. EndPage sets the widths and formats of the columns once per sheet, using the
 * longest text seen in each. NewSheet and close both go through EndPage. Formats are cached per
 * distinct Style, so equal styles share one lxw_format.
 */
#include "listings/desktop/ListingWorkbook.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/PrivateFolder.h"
#include "common/TextProcs.h"
#include "common/Transform.h"

#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

const std::string dateFormat = "dd-mm-yyyy";
const std::string timestampFormat = "dd-mm-yyyy hh:mm:ss";
const std::string generalFormat = "General";
const std::string textFormat = "@";
// The maximum length of a worksheet name.
constexpr size_t sheetNameLength = 31;
constexpr int marginColumn = 0;

// Text is handed to libxlsxwriter as UTF-8.
std::string utf8(const std::string &ansi)
{
    return ansiToUtf8(ansi);
}

// True when the picture is "@" followed by function letters, before the first space, that include
// Z or z: "@Z 999" qualifies, "@R 999" does not. With no space, the search runs to the end.
bool hasZeroBlank(const std::string &picture)
{
    return picture.size() > 1 && picture[0] == '@' &&
           picture.substr(1, picture.find(' ') - 1).find_first_of("Zz") != std::string::npos;
}

// The text a cell shows, as long as the automatic width needs it.
size_t shownLength(const Value &value, int decimals)
{
    // For example, -1234.5 with 2 decimals: 4 digits, one thousands comma, 3 for ".50" and 1 for
    // the sign gives 9, the length of "-1,234.50".
    if (value.isNumber()) {
        const double magnitude = std::fabs(value.number());
        const int digits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
        return size_t(digits + (digits - 1) / 3 + (decimals > 0 ? decimals + 1 : 0) + (value.number() < 0 ? 1 : 0));
    }
    // The lengths of "dd-mm-yyyy" and "dd-mm-yyyy hh:mm:ss".
    if (value.isDate() || value.isTimestamp())
        return value.isTimestamp() ? 19 : 10;
    if (value.isLogical())
        return 1;
    return value.isText() ? value.text().size() : 0;
}

}  // namespace

std::string sheetNumberFormat(const std::string &type, int decimals, const std::string &picture)
{
    // With 2 decimals, type N gives "#,##0.00;-#,##0.00", plus ";#" when zeros are to be blank.
    std::string number = "#,##0";
    if (decimals > 0)
        number.append(1, '.').append(size_t(decimals), '0');
    if (type == "N")
        return number + ";-" + number + (hasZeroBlank(picture) ? ";#" : "");
    if (type == "%") {
        const std::string percent = number + "%";
        // The negative section keeps its sign: a section of its own shows no minus by itself.
        return hasZeroBlank(picture) ? percent + ";-" + percent + ";#" : percent;
    }
    if (type == "D")
        return dateFormat;
    // Every other type is written as text.
    return textFormat;
}

std::string sheetName(const std::string &title)
{
    std::string name;
    for (char c : title) {
        if (c == '/')
            name += '-';
        else if (std::string_view(":\\?*[]").find(c) == std::string_view::npos)
            name += c;
    }
    name = name.substr(0, sheetNameLength);
    // A name of blanks only becomes empty, because npos + 1 wraps to 0.
    name.erase(name.find_last_not_of(' ') + 1);
    // A name may not begin or end with an apostrophe.
    while (!name.empty() && name.front() == '\'')
        name.erase(0, 1);
    while (!name.empty() && name.back() == '\'')
        name.pop_back();
    return name;
}

std::unique_ptr<ListingWorkbook> ListingWorkbook::create(const std::string &title)
{
    const std::string folder = privateTempFolder();
    if (folder.empty())
        return nullptr;
    // Disabling auto-remove keeps the reserved file after the QTemporaryFile goes away; closing it
    // lets libxlsxwriter write to the path.
    QTemporaryFile file(toQt(folder) + "/listado-XXXXXX.xlsx");
    file.setAutoRemove(false);
    if (!file.open())
        return nullptr;
    const std::string path = fromQt(file.fileName());
    file.close();
    lxw_workbook_options options{};
    // libxlsxwriter places its own working files in the same private folder.
    options.tmpdir = const_cast<char *>(folder.c_str());
    lxw_workbook *workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) {
        // Removes the reserved file when the workbook cannot be created.
        QFile::remove(toQt(path));
        return nullptr;
    }
    std::unique_ptr<ListingWorkbook> made(new ListingWorkbook(workbook, path));
    // A workbook always has at least one sheet, so close can rely on m_sheetNames.front().
    made->openSheet(title);
    return made;
}

ListingWorkbook::ListingWorkbook(lxw_workbook *workbook, std::string file) : m_workbook(workbook), m_file(std::move(file)) {}

// Finishes the file if close was not called.
ListingWorkbook::~ListingWorkbook()
{
    if (m_workbook)
        close();
}

lxw_format *ListingWorkbook::format(const Style &style)
{
    // Styles compare through the defaulted <=>, so each distinct combination builds one format.
    if (const auto found = m_formats.find(style); found != m_formats.end())
        return found->second;
    lxw_format *made = workbook_add_format(m_workbook);
    format_set_font_name(made, "Arial");
    format_set_font_size(made, style.size);
    if (style.bold)
        format_set_bold(made);
    if (!style.numberFormat.empty())
        format_set_num_format(made, style.numberFormat.c_str());
    // Zero means no horizontal alignment.
    if (style.align)
        format_set_align(made, uint8_t(style.align));
    if (style.top)
        format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
    if (style.wrap)
        format_set_text_wrap(made);
    // The grey fill is used only by the heading style.
    if (style.fill) {
        format_set_pattern(made, LXW_PATTERN_SOLID);
        format_set_bg_color(made, 0xC0C0C0);
    }
    m_formats.emplace(style, made);
    return made;
}

ListingWorkbook::Style ListingWorkbook::columnStyle(const SheetColumn &column) const
{
    Style style;
    // Memo columns (M) are formatted like type C, which falls to text.
    style.numberFormat = sheetNumberFormat(column.type == "M" ? "C" : column.type, column.decimals, column.picture);
    // Numbers and percentages are right-aligned whatever alignment the column asks for.
    if (column.type == "N" || column.type == "%")
        style.align = LXW_ALIGN_RIGHT;
    else if (column.alignment == "C")
        style.align = LXW_ALIGN_CENTER;
    else if (column.alignment == "R")
        style.align = LXW_ALIGN_RIGHT;
    style.wrap = column.type == "M";
    return style;
}

void ListingWorkbook::openSheet(const std::string &title)
{
    std::string name = sheetName(title);
    const auto taken = [&](const std::string &candidate) {
        return std::any_of(m_sheetNames.begin(), m_sheetNames.end(),
                           [&](const std::string &used) { return UPPER(used) == UPPER(candidate); });
    };
    // An empty or already-used name gets "(n)", where n is the number of sheets so far plus one,
    // with the base cut to fit 31 characters. For example, a second "Ventas" becomes "Ventas(2)",
    // and an empty first name becomes "(1)".
    if (name.empty() || taken(name)) {
        std::string suffix(1, '(');
        suffix.append(std::to_string(m_sheetNames.size() + 1)).append(1, ')');
        std::string base = name.substr(0, sheetNameLength - suffix.size());
        base.erase(base.find_last_not_of(' ') + 1);
        name = base + suffix;
    }
    m_sheetNames.push_back(name);
    m_sheet = workbook_add_worksheet(m_workbook, utf8(name).c_str());
    m_title = title;
    m_columns.clear();
    m_headingsDue = true;
    m_formatted = false;
    m_row = 5;
    Style titleStyle;
    titleStyle.bold = true;
    titleStyle.size = 12;
    titleStyle.top = false;
    // The title is written now so that a sheet with no rows still shows it.
    writeText(1, 1, title, format(titleStyle));
    // Column A serves as a narrow margin.
    worksheet_set_column(m_sheet, marginColumn, marginColumn, 0.5, nullptr);
}

void ListingWorkbook::writeText(int row, int column, const std::string &text, lxw_format *format)
{
    // Always a string: a text that begins with "=" stays that text, never a formula.
    worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8(text).c_str(), format);
}

void ListingWorkbook::AddColumn(const WriterColumn &given)
{
    // A missing width or number of decimals becomes 0; dates get a fixed width of 11.
    SheetColumn column{given.heading, given.type, given.width.value_or(0), given.decimals.value_or(0), given.picture,
                       given.alignment};
    if (column.type == "D")
        column.width = 11;
    m_columns.push_back(column);
}

void ListingWorkbook::writeHeadings()
{
    if (!m_headingsDue)
        return;
    m_headingsDue = false;
    // Column A plus one column per field, so the title is centred across the whole listing.
    const int last = int(m_columns.size()) + 1;
    Style title;
    title.bold = true;
    title.size = 12;
    writeAcross(1, last, m_title, title);
    int headingRow = 3;
    if (!m_legend.empty()) {
        Style legend;
        legend.size = 8;
        writeAcross(3, last, m_legend, legend);
        headingRow = 5;
    }
    Style heading;
    heading.fill = true;
    heading.bold = true;
    heading.size = 8;
    heading.align = LXW_ALIGN_CENTER;
    heading.wrap = true;
    heading.top = false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Field i goes into sheet column i + 2, so the first field is in B.
        writeText(headingRow, int(i) + 2, m_columns[i].heading, format(heading));
        // A heading wraps: its longest word is what must fit.
        size_t word = 0;
        // Measures the longest run of non-blanks: "Total ventas" gives 6.
        for (const std::string &piece : std::vector<std::string>{m_columns[i].heading}) {
            size_t run = 0;
            for (char c : piece) {
                run = c == ' ' ? 0 : run + 1;
                word = std::max(word, run);
            }
        }
        m_columns[i].longest = std::max(m_columns[i].longest, word);
    }
    // Data starts two rows below the headings: row 5, or row 7 when there is a legend.
    m_row = headingRow + 2;
}

void ListingWorkbook::writeAcross(int row, int last, const std::string &text, Style style)
{
    // Cells after the first are blank in the same format, which is how centre-across spans them.
    style.align = LXW_ALIGN_CENTER_ACROSS;
    style.top = false;
    writeText(row, 1, text, format(style));
    for (int column = 2; column <= last; ++column)
        worksheet_write_blank(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), format(style));
}

void ListingWorkbook::writeCell(int row, size_t index, const Value &value)
{
    SheetColumn &column = m_columns[index];
    const lxw_row_t r = lxw_row_t(row - 1);
    // Zero-based index + 1 is the same column B onwards as writeText's index + 2.
    const lxw_col_t c = lxw_col_t(index + 1);
    Style style = columnStyle(column);
    switch (value.type()) {
    case Value::Type::None:
        // An empty value leaves the cell and the width untouched.
        return;
    case Value::Type::Number: {
        // The % format multiplies by 100, so 12.5 is stored as 0.125 and shows as 12.5% with one
        // decimal.
        const double number = column.type == "%" ? value.number() / 100 : value.number();
        if (column.type != "N" && column.type != "%")
            style.numberFormat = generalFormat;
        worksheet_write_number(m_sheet, r, c, number, format(style));
        break;
    }
    case Value::Type::Date:
        if (value.date().isEmpty())
            return;
        style.numberFormat = dateFormat;
        worksheet_write_number(m_sheet, r, c, double(value.date().day), format(style));
        break;
    case Value::Type::Timestamp:
        style.numberFormat = timestampFormat;
        // Milliseconds divided by a day's 86,400,000 give days.
        worksheet_write_number(m_sheet, r, c, double(value.timestamp().msec) / 86400000.0, format(style));
        break;
    case Value::Type::Logical:
        style.numberFormat = textFormat;
        // Logical values are written as the texts "S" and "N".
        writeText(row, int(index) + 2, value.logical() ? "S" : "N", format(style));
        break;
    default: {
        std::string text = value.isText() ? value.text() : TOSTR(value);
        if (column.type == "M")
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        style.numberFormat = textFormat;
        writeText(row, int(index) + 2, text, format(style));
        if (column.type == "M")
            return;
        break;
    }
    }
    column.longest = std::max(column.longest, shownLength(value, column.decimals));
}

void ListingWorkbook::AddRow(const Row &row)
{
    writeHeadings();
    // Values beyond the declared columns are ignored, and missing values leave their cells empty.
    for (size_t i = 0; i < m_columns.size() && i < row.size(); ++i)
        writeCell(m_row, i, row[i]);
    ++m_row;
}

void ListingWorkbook::AddGroup(const std::vector<std::string> &lines)
{
    writeHeadings();
    // A blank row comes before the group; empty lines take no row.
    ++m_row;
    Style plain;
    for (const std::string &line : lines) {
        if (line.empty())
            continue;
        writeText(m_row, 2, line, format(plain));
        ++m_row;
    }
}

void ListingWorkbook::AddTotal(const std::vector<std::string> &labels, const Row &total)
{
    writeHeadings();
    std::string label;
    // The labels go into one cell in column B, one per line, and the totals go on the row below.
    for (const std::string &line : labels)
        label += (label.empty() ? "" : "\n") + line;
    Style plain;
    if (!label.empty())
        writeText(m_row, 2, label, format(plain));
    ++m_row;
    for (size_t i = 0; i < m_columns.size() && i < total.size(); ++i)
        writeCell(m_row, i, total[i]);
    ++m_row;
}

void ListingWorkbook::EndPage()
{
    writeHeadings();
    // Only the first call on a sheet sets the columns; later calls still make sure the headings
    // are written.
    if (m_formatted)
        return;
    m_formatted = true;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const SheetColumn &column = m_columns[i];
        // Memo columns get 1.5 times their width; the others get the longest text plus 2, at least
        // 3 and at most 100. For example, a longest text of 9 gives 11.
        double width = column.type == "M" ? std::min(1.5 * column.width, 100.0)
                                          : std::min(double(std::max<size_t>(column.longest, 1)) + 2, 100.0);
        const lxw_col_t c = lxw_col_t(i + 1);
        worksheet_set_column(m_sheet, c, c, width, format(columnStyle(column)));
    }
    // Each finished sheet becomes the active one with A1 selected.
    worksheet_activate(m_sheet);
    worksheet_set_selection(m_sheet, 0, 0, 0, 0);
}

void ListingWorkbook::NewSheet(const std::string &title)
{
    EndPage();
    openSheet(title);
}

bool ListingWorkbook::close()
{
    // A second close returns false.
    if (!m_workbook)
        return false;
    EndPage();
    // The first sheet is the one shown.
    if (lxw_worksheet *first = workbook_get_worksheet_by_name(m_workbook, utf8(m_sheetNames.front()).c_str()))
        worksheet_activate(first);
    // workbook_close writes the file; clearing the pointer keeps the destructor from closing it
    // again.
    const lxw_error result = workbook_close(m_workbook);
    m_workbook = nullptr;
    return result == LXW_NO_ERROR;
}
