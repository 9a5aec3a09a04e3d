#pragma once
// The program's printer object: the printer class with saved and restored settings,
// selection by name, delivery of a document by e-mail as a PDF, page events, and a grid
// of character cells (6 lines per inch, 5 to 17.14 characters per inch) on which text
// with line-printer control codes, boxes, ruled headings, barcodes and pictures are printed.
#include "common/Value.h"
#include "printing/CellFonts.h"
#include "printing/GlyphTables.h"
#include "printing/XPrinter.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// One column of a ruled heading: its text, its width in characters and its alignment
// (6 centred, 2 right, 0 left).
struct HeadingColumn
{
    std::string text;
    int width = 0;
    int alignment = 0;
};

// The settings Backup keeps for Restore.
struct PrinterBackup
{
    int printerIndex = -1;
    int paperSize = 0;
    int orientation = 1;
    int copies = 1;
};

class TPrinter : public XPrinter
{
public:
    TPrinter();

    std::function<void(TPrinter &)> OnStartPage;
    std::function<void(TPrinter &)> OnEndPage;
    std::function<void(TPrinter &, const std::string &eMail, const std::string &pdfFile)> OnEMail;

    bool lEpson = false;
    int nMargenIzq = 0;
    int nRow = 0;
    int nCol = 0;
    int nDefaultPrinter = -1;
    std::optional<PrinterBackup> aBackup;
    std::string cEMail;
    bool lEMail = false;

    int nMargenSup() const { return m_topMargin; }
    int nMargenInf() const { return m_bottomMargin; }
    int nPrintLines() const { return m_printLines; }

    void Initialize() override;
    // Saves the settings (after selecting cPrinter when it names a listed printer exactly).
    PrinterBackup Backup(const std::string &printer = {});
    void Restore();
    // An index or a name (matched by FindName's rule); anything not found selects the
    // default printer. The object stays the same; only its device is made anew.
    // Answers the index that was current before.
    int Select(const Value &printer);
    std::string FindName(const std::string &name) const;

    bool StartDoc(const std::string &title, const std::string &pdfFile = {}) override;
    bool EndDoc() override { return EndDoc(false); }
    bool EndDoc(bool preview);
    bool StartPage() override;
    bool EndPage() override;

    int SetMargenSup(std::optional<int> lines = std::nullopt);
    int SetMargenInf(std::optional<int> lines = std::nullopt);
    int RowPixel() const { return nRow; }
    int ColPixel() const { return nCol; }

    // Character-cell text (texts are bytes; control codes and escapes act on the grid).
    void Print(const std::vector<Value> &arguments);
    void PrintLine(const std::vector<Value> &arguments);
    void PrintOem(const std::vector<Value> &arguments);
    void PrintLineOem(const std::vector<Value> &arguments);
    void Print(std::initializer_list<Value> arguments) { Print(std::vector<Value>(arguments)); }
    void PrintLine(std::initializer_list<Value> arguments = {}) { PrintLine(std::vector<Value>(arguments)); }
    void PrintOem(std::initializer_list<Value> arguments) { PrintOem(std::vector<Value>(arguments)); }
    void PrintLineOem(std::initializer_list<Value> arguments = {}) { PrintLineOem(std::vector<Value>(arguments)); }

    void PrintBox(int columns, int rows);
    void PrintFillBox(int columns, int rows);
    void PrintTitle(int columns, int rows, const std::string &text, bool fill);
    void PrintHeader(const std::vector<HeadingColumn> &columns);
    void PrintFillHeader(const std::vector<HeadingColumn> &columns);
    void PrintCloseHeader(bool all);

    // At the cursor, width and height in tenths of a millimetre; the cursor stays.
    void PrintBarcode(int style, int width, int height, const std::string &code);
    // row and column in millimetres; spec "file[,width[,height]]" (millimetres), the file
    // inside the pictures folder. The cursor stays. False when nothing could be drawn.
    bool PrintImage(double row, double column, const std::string &spec);

    // The cell geometry in force (for callers that lay out their own cells).
    int lineHeight() const { return m_fonts ? m_fonts->lineHeight : 0; }
    int characterWidth() const { return m_width; }

protected:
    void SetFonts();

private:
    static constexpr size_t maxHeadingColumns = 254;

    bool ensurePage();
    void resetAttributes();
    void chooseFont();
    const CellFont &currentFont() const;
    void printArguments(const std::vector<Value> &arguments, GlyphTable table, bool newLine);
    void printBytes(const std::string &text, GlyphTable table);
    size_t printEscape(const std::string &text, size_t at);
    void drawRun(const std::string &run, int startColumn, GlyphTable table);
    void drawCharacter(char32_t glyph, int x, int y);
    void drawHeading(const std::vector<HeadingColumn> &columns, bool fill);
    void drawBox(int left, int top, int width, int height, bool fill);
    void toLeftMargin();

    int m_topMargin = 0;
    int m_bottomMargin = 1;
    int m_printLines = 66;

    // The cell grid, set when a page starts.
    std::optional<CellFonts> m_fonts;
    int m_topMarginPixels = 0;
    int m_bottomMarginPixels = 0;
    int m_leftMarginPixels = 0;
    Pitch m_pitch = Pitch::Ten;
    bool m_fontBold = false;  // the font in use, which hold may keep
    Pitch m_fontPitch = Pitch::Ten;
    int m_width = 0;
    bool m_bold = false;
    bool m_underline = false;
    bool m_hold = false;
    std::vector<int> m_columnEdges;
    int m_rulesBottom = 0;
    bool m_lPage = false;
};

// The program's one printer object, created and initialised at first use.
TPrinter &Printer();
