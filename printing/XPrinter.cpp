/*
 * Wraps one QPrinter and one QPainter for a document of pages that goes to a printer, to a PDF
 * file, or into one recorded QPicture per page for preview. StartDoc picks the target and, except
 * when recording, begins the painter on the printer. StartPage and EndPage open and close pages,
 * and EndDoc or AbortDoc end the painter and clear the PDF file name. Initialize reads the printer
 * list from a replaceable source and recreates the device.
 */
#include "printing/XPrinter.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"
#include "printing/PagePreview.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

PrinterList systemPrinters()
{
    PrinterList list;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        list.names.push_back(fromQt(name));
    list.defaultName = fromQt(QPrinterInfo::defaultPrinterName());
    return list;
}

std::function<PrinterList()> &printerListSource()
{
    static std::function<PrinterList()> source = systemPrinters;
    return source;
}

}  // namespace

void XPrinter::setPrinterListSource(std::function<PrinterList()> source)
{
    // An empty function puts the system's printers back as the source.
    printerListSource() = source ? std::move(source) : systemPrinters;
}

XPrinter::XPrinter()
{
    Create();
}

XPrinter::~XPrinter()
{
    Destroy();
}

std::string XPrinter::cPrinterName() const
{
    // An index outside the list, including -1, gives an empty name.
    if (nPrinterIndex < 0 || nPrinterIndex >= int(aPrinterNames.size()))
        return {};
    return aPrinterNames[size_t(nPrinterIndex)];
}

int XPrinter::nCopies() const
{
    return m_printer->copyCount();
}

void XPrinter::SetCopies(int copies)
{
    // Fewer than one copy is raised to one, so 0 or -3 both become 1.
    m_printer->setCopyCount(std::max(copies, 1));
}

bool XPrinter::lCollate() const
{
    return m_printer->collateCopies();
}

void XPrinter::SetCollate(bool collate)
{
    m_printer->setCollateCopies(collate);
}

int XPrinter::nPaperSize() const
{
    return int(m_printer->pageLayout().pageSize().id());
}

void XPrinter::SetPaperSize(int pageSizeId)
{
    m_printer->setPageSize(QPageSize(QPageSize::PageSizeId(pageSizeId)));
}

int XPrinter::nOrientation() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void XPrinter::SetOrientation(int orientation)
{
    m_printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int XPrinter::horizontalDpi() const
{
    return m_printer->resolution();
}

int XPrinter::verticalDpi() const
{
    return m_printer->resolution();
}

int XPrinter::pageWidthPixels() const
{
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).width();
}

int XPrinter::pageHeightPixels() const
{
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).height();
}

int XPrinter::pageWidthTenthsMm() const
{
    // The width in millimetres is multiplied by ten and rounded: a sheet 210.0 mm wide gives 2100.
    return int(m_printer->pageLayout().fullRect(QPageLayout::Millimeter).width() * 10 + 0.5);
}

int XPrinter::pageHeightTenthsMm() const
{
    return int(m_printer->pageLayout().fullRect(QPageLayout::Millimeter).height() * 10 + 0.5);
}

QPainter *XPrinter::oCanvas() const
{
    return m_pageOpen ? m_painter.get() : nullptr;
}

void XPrinter::readPrinterList()
{
    const PrinterList list = printerListSource()();
    aPrinterNames = list.names;
    const auto found = std::find(aPrinterNames.begin(), aPrinterNames.end(), list.defaultName);
    // The default printer is selected when it is in the list; otherwise the first printer is
    // selected, or -1 for an empty list. For names {"A", "B"}, a default of "B" gives 1 and a
    // default of "C" gives 0.
    nPrinterIndex = found == aPrinterNames.end() ? (aPrinterNames.empty() ? -1 : 0)
                                                 : int(found - aPrinterNames.begin());
}

void XPrinter::Create()
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(toQt(cPrinterName()));
    // An empty or unknown name gives a null QPrinterInfo, so the device is built for Qt's default
    // printer.
    m_printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                              : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setFullPage(true);
    m_painter = std::make_unique<QPainter>();
}

void XPrinter::Destroy()
{
    // An open document is aborted first, and the painter is released before the printer it may be
    // painting on.
    if (m_printing)
        AbortDoc();
    m_painter.reset();
    m_printer.reset();
}

void XPrinter::Initialize()
{
    readPrinterList();
    // The device is rebuilt, so copies, paper size and orientation set on the old device are not
    // carried over.
    Destroy();
    Create();
}

bool XPrinter::StartDoc(const std::string &title, const std::string &pdfFile)
{
    if (m_printing)
        return false;
    m_printer->setDocName(toQt(title));
    m_pdfFileName = pdfFile;
    // A PDF file takes precedence over preview: when both are given, the document goes to the
    // file.
    m_recording = lPreview && pdfFile.empty();
    m_recordedPages.clear();
    m_pagesStarted = 0;
    if (!pdfFile.empty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(nativePath(pdfFile));
    }
    if (!m_recording) {
        if (!m_painter->begin(m_printer.get())) {
            // On failure the file name is cleared, so a later document is not sent to this PDF
            // file.
            m_printer->setOutputFileName({});
            return false;
        }
        m_painterBegun = true;
    }
    m_printing = true;
    return true;
}

bool XPrinter::StartDocPdf(const std::string &pdfFile, const std::string &title)
{
    return StartDoc(title, pdfFile);
}

void XPrinter::endPainter()
{
    if (m_painter->isActive())
        m_painter->end();
    m_painterBegun = false;
}

bool XPrinter::EndDoc()
{
    if (!m_printing)
        return false;
    if (m_pageOpen)
        EndPage();
    endPainter();
    m_printer->setOutputFileName({});
    // The recorded pages are left in place, so Preview and replayRecordedPages can still use them
    // after the document ends.
    m_printing = false;
    m_recording = false;
    return true;
}

void XPrinter::AbortDoc()
{
    if (!m_printing)
        return;
    m_printer->abort();
    endPainter();
    m_printer->setOutputFileName({});
    m_pageOpen = false;
    m_printing = false;
    m_recording = false;
}

bool XPrinter::StartPage()
{
    if (!m_printing)
        return false;
    if (m_pageOpen)
        return true;
    if (m_recording) {
        // Each recorded page is its own picture with its own painter session, begun here and ended
        // in EndPage.
        m_recordedPages.emplace_back();
        // The picture is painted in the printer's pixels; the replay scales it.
        if (!m_painter->begin(&m_recordedPages.back())) {
            m_recordedPages.pop_back();
            return false;
        }
    } else if (m_pagesStarted > 0 && !m_printer->newPage()) {
        return false;
    }
    ++m_pagesStarted;
    m_pageOpen = true;
    return true;
}

bool XPrinter::EndPage()
{
    if (!m_pageOpen)
        return false;
    // When printing to the device, the painter stays active across pages and is ended only by
    // EndDoc or AbortDoc.
    if (m_recording)
        m_painter->end();
    m_pageOpen = false;
    return true;
}

bool XPrinter::DocumentSetup(QWidget *parent)
{
    QPageSetupDialog dialog(m_printer.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

void XPrinter::replayRecordedPages(QPrinter &target) const
{
    QPainter painter;
    if (!painter.begin(&target))
        return;
    // Playing a picture scales it from the picture's own resolution to the device's; the
    // pages were painted in this printer's pixels.
    const double scale = double(target.resolution()) / m_printer->resolution() *
                         double(QPicture().logicalDpiX()) / target.logicalDpiX();
    // With this printer at 1200 dpi and the target at 600, the first factor is 0.5. The second
    // factor cancels drawPicture's own scaling from the picture's logical dpi to the target's.
    for (size_t i = 0; i < m_recordedPages.size(); ++i) {
        if (i > 0)
            target.newPage();
        // Saving and restoring keeps the scale from compounding from one page to the next.
        painter.save();
        painter.scale(scale, scale);
        painter.drawPicture(0, 0, m_recordedPages[i]);
        painter.restore();
    }
    painter.end();
}

void XPrinter::Preview()
{
    showPagePreview(*this, *m_printer, nPreviewShowMode == 3);
}
