/*
 * Implements the program's printer object as a lazily created singleton over the base printer
 * class. Printer names are matched on a key that ignores remote-session numbers. Backup and
 * Restore save and restore device, paper, orientation and copies. StartDoc may redirect a document
 * to a private temporary PDF for e-mail, and EndDoc hands it to OnEMail. StartPage builds the
 * character-cell grid once per document, and EndDoc discards it.
 */
#include "printing/TPrinter.h"

#include "common/Ansi.h"
#include "common/DebugLog.h"
#include "common/PrivateFolder.h"
#include "printing/PrintingWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryFile>

namespace {

// Remote-session printers keep matching whatever session number follows "(redirected".
std::string redirectedKey(const std::string &name)
{
    static const std::string mark = "(redirected";
    const size_t at = name.find(mark);
    // The name is cut one character after the mark, so "Laser (redirected 2)" and "Laser
    // (redirected 5)" both give "Laser (redirected ".
    return at == std::string::npos ? name : name.substr(0, at + mark.size() + 1);
}

TPrinter *instance = nullptr;

}  // namespace

TPrinter &Printer()
{
    if (!instance) {
        instance = new TPrinter;
        instance->Initialize();
        // The routine runs when the Qt application object is destroyed; clearing the pointer lets
        // a later call create a fresh object.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

TPrinter::TPrinter() = default;

void TPrinter::Initialize()
{
    XPrinter::Initialize();
    // The default is taken only once, from the index the base initialisation chose.
    if (nDefaultPrinter < 0)
        nDefaultPrinter = nPrinterIndex;
}

std::string TPrinter::FindName(const std::string &name) const
{
    const std::string key = redirectedKey(name);
    for (const std::string &listed : aPrinterNames)
        if (redirectedKey(listed) == key)
            return listed;
    return name;
}

int TPrinter::Select(const Value &printer)
{
    const int before = nPrinterIndex;
    int found = -1;
    if (printer.isNumber()) {
        // Fractional indexes are truncated; out-of-range numbers and values of any other type fall
        // through to the default printer.
        const double index = printer.number();
        if (index >= 0 && index < double(aPrinterNames.size()))
            found = int(index);
    } else if (printer.isText()) {
        const std::string key = redirectedKey(printer.text());
        for (size_t i = 0; i < aPrinterNames.size() && found < 0; ++i)
            if (redirectedKey(aPrinterNames[i]) == key)
                found = int(i);
    }
    // The device is always rebuilt, even when the same index is selected again.
    Destroy();
    nPrinterIndex = found >= 0 ? found : nDefaultPrinter;
    Create();
    return before;
}

PrinterBackup TPrinter::Backup(const std::string &printer)
{
    if (aBackup)
        debugLog(PrintingWords::backupTwice);
    for (const std::string &listed : aPrinterNames) {
        // Here a printer is selected only on an exact name match, not on the redirected key; an
        // empty name keeps the current device.
        if (!printer.empty() && listed == printer) {
            Select(Value(printer));
            break;
        }
    }
    // A second Backup without Restore is logged and then overwrites the first.
    aBackup = PrinterBackup{nPrinterIndex, nPaperSize(), nOrientation(), nCopies()};
    return *aBackup;
}

void TPrinter::Restore()
{
    if (!aBackup) {
        debugLog(PrintingWords::restoreWithoutBackup);
    } else {
        const PrinterBackup saved = *aBackup;
        // The backup is cleared before Select so that the restore cannot see it again.
        aBackup.reset();
        // A new device starts with its own settings, so it is chosen before they are put back.
        if (saved.printerIndex != nPrinterIndex)
            Select(Value(saved.printerIndex));
        SetPaperSize(saved.paperSize);
        SetOrientation(saved.orientation);
        SetCopies(saved.copies);
    }
    // The e-mail and preview flags are cleared even when there was no backup.
    cEMail.clear();
    lEMail = false;
    lPreview = false;
}

bool TPrinter::StartDoc(const std::string &title, const std::string &pdfFile)
{
    const QString folder = QDir::currentPath();
    nRow = 0;
    nCol = 0;
    m_lPage = false;
    bool started = false;
    // The e-mail path is taken only when no PDF file was named and the device can print to PDF.
    if (lEMail && !cEMail.empty() && CanPrintToPdf() && pdfFile.empty()) {
        // A file of this user's own (mode 0600, in a folder of mode 0700) under a fresh name.
        const QString folder = toQt(privateTempFolder());
        QTemporaryFile file(folder + "/" + toQt(PrintingWords::mailPdfPattern));
        // The file is kept after the QTemporaryFile object goes, so its name survives until
        // OnEMail, and is removed only if the PDF document fails to start.
        file.setAutoRemove(false);
        if (!folder.isEmpty() && file.open()) {
            const std::string name = fromQt(file.fileName());
            file.close();
            started = StartDocPdf(name, title);
            if (!started)
                QFile::remove(toQt(name));
        }
    } else {
        started = XPrinter::StartDoc(title, pdfFile);
    }
    // The working directory saved at entry is put back whichever path was taken.
    QDir::setCurrent(folder);
    return started;
}

bool TPrinter::EndDoc(bool preview)
{
    // Both values are read before the document is ended; OnEMail gets the PDF only if printing was
    // on then.
    const bool wasPrinting = IsPrinting();
    const std::string pdfFile = cPdfFileName();
    if (m_lPage)
        EndPage();
    const bool ended = XPrinter::EndDoc();
    // Dropping the grid makes the next document's first page recompute it.
    m_fonts.reset();
    // A requested preview takes precedence over e-mail delivery.
    if (preview && lPreview)
        Preview();
    else if (lEMail && !pdfFile.empty() && wasPrinting && OnEMail)
        OnEMail(*this, cEMail, pdfFile);
    return ended;
}

bool TPrinter::StartPage()
{
    m_lPage = XPrinter::StartPage();
    if (!m_lPage)
        return false;
    // The grid is ready before OnStartPage runs; SetFonts returns early after the first page of a
    // document.
    SetFonts();
    if (OnStartPage)
        OnStartPage(*this);
    return m_lPage;
}

bool TPrinter::EndPage()
{
    if (OnEndPage)
        OnEndPage(*this);
    const bool ended = XPrinter::EndPage();
    m_lPage = false;
    return ended;
}

int TPrinter::SetMargenSup(std::optional<int> lines)
{
    const int margin = lines.value_or(m_topMargin);
    // Printable lines shrink by the change in margin: moving the top margin from 0 to 3 takes 3
    // lines off; nullopt just returns the current margin.
    m_printLines -= margin - m_topMargin;
    m_topMargin = margin;
    return margin;
}

int TPrinter::SetMargenInf(std::optional<int> lines)
{
    const int margin = lines.value_or(m_bottomMargin);
    m_printLines -= margin - m_bottomMargin;
    m_bottomMargin = margin;
    return margin;
}

void TPrinter::SetFonts()
{
    if (m_fonts)
        return;
    m_fonts = CellFonts::create(device(), horizontalDpi(), verticalDpi());
    const int line = m_fonts->lineHeight;
    m_topMarginPixels = m_topMargin * line;
    m_bottomMarginPixels = m_bottomMargin * line;
    m_leftMarginPixels = nMargenIzq * pitchWidth(Pitch::Ten, horizontalDpi());
    // At 300 dpi with a 3300-pixel page, 50-pixel lines, top margin 0 and bottom margin 1: (3300 −
    // 0 − 50) / 50 = 65 lines; a zero line height gives 0.
    m_printLines = line > 0 ? (pageHeightPixels() - m_topMarginPixels - m_bottomMarginPixels) / line : 0;
    m_fontPitch = Pitch::Ten;
    m_fontBold = false;
    m_width = m_fonts->normal[0].width;
}
