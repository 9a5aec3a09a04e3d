#pragma once
// The printer class the program's printer object builds on: the installed printers, the
// chosen one with its paper, orientation and copies, a document of pages painted through
// one QPainter, PDF output, the page set-up dialog and a preview of recorded pages.
// The painter draws in device pixels on the whole sheet (its origin is the paper's top
// left corner).
#include <QPicture>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

// The names of the installed printers and the name of the default one.
struct PrinterList
{
    std::vector<std::string> names;
    std::string defaultName;
};

class XPrinter
{
public:
    XPrinter();
    virtual ~XPrinter();
    XPrinter(const XPrinter &) = delete;
    XPrinter &operator=(const XPrinter &) = delete;

    // Where the printer names come from (the system's printers unless replaced, as tests do).
    static void setPrinterListSource(std::function<PrinterList()> source);

    std::vector<std::string> aPrinterNames;
    int nPrinterIndex = -1;  // into aPrinterNames; -1 none
    std::string cPrinterName() const;
    bool lPreview = false;
    int nPreviewShowMode = 3;  // 3 maximised, anything else normal

    int nCopies() const;
    void SetCopies(int copies);
    bool lCollate() const;
    void SetCollate(bool collate);
    // QPageSize::PageSizeId values.
    int nPaperSize() const;
    void SetPaperSize(int pageSizeId);
    // 1 portrait, 2 landscape.
    int nOrientation() const;
    void SetOrientation(int orientation);

    int horizontalDpi() const;
    int verticalDpi() const;
    // The sheet in device pixels and in tenths of a millimetre.
    int pageWidthPixels() const;
    int pageHeightPixels() const;
    int pageWidthTenthsMm() const;
    int pageHeightTenthsMm() const;

    // The painter of the open page; null when no page is open.
    QPainter *oCanvas() const;
    bool IsPrinting() const { return m_printing; }
    bool CanPrintToPdf() const { return true; }
    const std::string &cPdfFileName() const { return m_pdfFileName; }

    // Creates the device of the current printer index (the default printer when none).
    virtual void Create();
    virtual void Destroy();
    // Reads the printer list and selects the default printer.
    virtual void Initialize();
    // Starts a document to the printer, to the PDF file when one is named, or to the
    // recorded pages when lPreview is set. False when it cannot start.
    virtual bool StartDoc(const std::string &title, const std::string &pdfFile = {});
    bool StartDocPdf(const std::string &pdfFile, const std::string &title);
    virtual bool EndDoc();
    void AbortDoc();
    virtual bool StartPage();
    virtual bool EndPage();
    // The page set-up dialog; true when accepted.
    bool DocumentSetup(QWidget *parent = nullptr);
    // Shows the pages recorded by the last previewed document.
    void Preview();
    const std::vector<QPicture> &recordedPages() const { return m_recordedPages; }
    // Paints the recorded pages on another printer, scaled to its resolution.
    void replayRecordedPages(QPrinter &target) const;

protected:
    QPrinter &device() const { return *m_printer; }
    bool isPageOpen() const { return m_pageOpen; }

private:
    void readPrinterList();
    void endPainter();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::vector<QPicture> m_recordedPages;
    std::string m_pdfFileName;
    bool m_printing = false;
    bool m_recording = false;
    bool m_pageOpen = false;
    bool m_painterBegun = false;
    int m_pagesStarted = 0;
};
