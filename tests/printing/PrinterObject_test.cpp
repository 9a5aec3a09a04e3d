// The printer object: selection by index or name, saved settings, e-mail delivery as a
// private PDF, page events, margins in lines and the preview of recorded pages.
#include "PdfReading.h"
#include "TempDir.h"
#include "printing/PagePreview.h"
#include "printing/TPrinter.h"

#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrinterObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the machine's printer list with three fixed names and "Oficina" as default, so
        // selection and lookup give the same results on any machine.
        XPrinter::setPrinterListSource(
            [] { return PrinterList{{"Oficina", "Caja (redirected 2)", "Almacén"}, "Oficina"}; });
        printer.Initialize();
        // Captures Qt's debug messages so tests can check the lines Backup and Restore write; the
        // buffer is cleared after Initialize so only the test's own messages count.
        previousHandler = qInstallMessageHandler(&PrinterObject::record);
        debugLines().clear();
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        XPrinter::setPrinterListSource(nullptr);
    }

    // A function-local static lets record, a plain function pointer that cannot capture the
    // fixture, reach the shared buffer.
    static std::vector<std::string> &debugLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        debugLines().push_back(message.toStdString());
    }

    TempDir dir;
    TPrinter printer;
    QtMessageHandler previousHandler = nullptr;
};

}  // namespace

TEST_F(PrinterObject, SelectAndFindNameFollowTheRedirectedRule)
{
    EXPECT_EQ(printer.nDefaultPrinter, 0);
    EXPECT_EQ(printer.cPrinterName(), "Oficina");
    struct Case {
        Value printer;
        int selected;
    };
    const std::vector<Case> cases = {
        {"Caja (redirected 7)", 1},  // another session number of the same printer
        {Value(2), 2},
        {"Caja (redirected 2)", 1},
        {Value(3), 0},               // beyond the list: the default printer
        {"Caja", 0},
        {Value(), 0},
        {"Almacén", 2},
        {Value(-1), 0},
    };
    // Select answers the index selected before the call, so each case expects the previous case's
    // result.
    int current = printer.nPrinterIndex;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer.toString());
        EXPECT_EQ(printer.Select(c.printer), current);
        EXPECT_EQ(printer.nPrinterIndex, c.selected);
        current = c.selected;
    }
    // FindName matches a "(redirected N)" name to the listed one whatever its number, and answers
    // a name it cannot match unchanged.
    EXPECT_EQ(printer.FindName("Caja (redirected 15)"), "Caja (redirected 2)");
    EXPECT_EQ(printer.FindName("Oficina"), "Oficina");
    EXPECT_EQ(printer.FindName("Caja"), "Caja");
    EXPECT_EQ(printer.FindName("Otra (redirected 3)"), "Otra (redirected 3)");
}

TEST_F(PrinterObject, SelectKeepsTheOneObjectUsable)
{
    // Printer() answers one shared object; its address before and after Select must be the same
    // and it must still print.
    TPrinter &global = Printer();
    const TPrinter *before = &global;
    global.Select(Value(0));
    EXPECT_EQ(&Printer(), before);
    const std::string pdf = dir.file("after-select.pdf");
    ASSERT_TRUE(global.StartDoc("Tras Select", pdf));
    global.Print({"OK"});
    global.EndDoc();
    EXPECT_FALSE(pdfWord(pdfWords(pdf), "OK").text.empty());
}

TEST_F(PrinterObject, BackupAndRestoreBringTheSettingsBack)
{
    printer.Select(Value(1));
    printer.SetCopies(3);
    printer.SetOrientation(2);
    printer.SetPaperSize(int(QPageSize::Letter));
    // Backup with a name selects that printer first, so the saved index is 2, not the 1 selected
    // above.
    const PrinterBackup saved = printer.Backup("Almacén");
    EXPECT_EQ(saved.printerIndex, 2);  // an exact name is selected first
    printer.SetCopies(2);
    printer.SetOrientation(1);
    printer.SetPaperSize(int(QPageSize::A5));
    printer.Backup();  // a second backup replaces the first, with a debug line
    ASSERT_EQ(debugLines().size(), 1u);
    EXPECT_EQ(debugLines()[0], "Printer:Backup() recursivo !!!");

    printer.Select(Value(0));
    printer.SetCopies(7);
    printer.cEMail = "caja@example.org";
    printer.lEMail = true;
    printer.lPreview = true;
    // Restore brings back the second backup's printer, copies, orientation and paper, drops the
    // backup, and also clears the e-mail address and the e-mail and preview flags set after it.
    printer.Restore();
    EXPECT_EQ(printer.nPrinterIndex, 2);
    EXPECT_EQ(printer.nCopies(), 2);
    EXPECT_EQ(printer.nOrientation(), 1);
    EXPECT_EQ(printer.nPaperSize(), int(QPageSize::A5));
    EXPECT_FALSE(printer.aBackup.has_value());
    EXPECT_TRUE(printer.cEMail.empty());
    EXPECT_FALSE(printer.lEMail);
    EXPECT_FALSE(printer.lPreview);

    // A Restore with no backup still clears the preview flag, and writes its own debug line.
    printer.lPreview = true;
    printer.Restore();
    ASSERT_EQ(debugLines().size(), 2u);
    EXPECT_EQ(debugLines()[1], "Printer:Restore() sin Backup previo !!!");
    EXPECT_FALSE(printer.lPreview);
}

TEST_F(PrinterObject, EMailDeliveryGoesThroughAPrivatePdf)
{
    std::vector<std::pair<std::string, std::string>> sent;
    // The handler receives the address and the PDF's path, once, when EndDoc finishes the
    // document.
    printer.OnEMail = [&](TPrinter &, const std::string &address, const std::string &file) {
        sent.emplace_back(address, file);
    };
    printer.lEMail = true;
    printer.cEMail = "caja@example.org";
    // No file name is given: the printer makes its own file, which the test learns of only through
    // the handler.
    ASSERT_TRUE(printer.StartDoc("Albarán"));
    printer.Print({"Albaran 15"});
    printer.EndDoc();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "caja@example.org");
    const std::string file = sent[0].second;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The file must be readable by its owner only (0600), in a folder only its owner can enter
    // (0700), owned by the running user.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string folder = file.substr(0, file.rfind('/'));
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_FALSE(pdfWord(pdfWords(file), "Albaran").text.empty());
    QFile::remove(QString::fromStdString(file));

    // Without e-mail delivery a named PDF raises nothing.
    printer.lEMail = false;
    ASSERT_TRUE(printer.StartDoc("Otro", dir.file("plain.pdf")));
    printer.Print({"x"});
    printer.EndDoc();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(PrinterObject, PageEventsAndMarginsInLines)
{
    int started = 0;
    int ended = 0;
    // Both handlers check that a canvas exists while they run, so the page can still be drawn on
    // from inside the events.
    printer.OnStartPage = [&](TPrinter &p) {
        ++started;
        EXPECT_NE(p.oCanvas(), nullptr);
    };
    printer.OnEndPage = [&](TPrinter &p) {
        ++ended;
        EXPECT_NE(p.oCanvas(), nullptr);
    };
    const std::string pdf = dir.file("margins.pdf");
    // Before StartDoc the count is 66.
    EXPECT_EQ(printer.nPrintLines(), 66);
    ASSERT_TRUE(printer.StartDoc("Margenes", pdf));
    printer.Print({"A\fB"});
    // A4 at 6 lines an inch: 842 points, 70 lines, less the bottom margin's one.
    EXPECT_EQ(printer.nPrintLines(), 69);
    // SetMargenSup answers the margin now set; called with no argument it answers 3 again.
    EXPECT_EQ(printer.SetMargenSup(3), 3);
    EXPECT_EQ(printer.nPrintLines(), 66);  // three lines fewer fit
    EXPECT_EQ(printer.SetMargenSup(), 3);
    printer.EndDoc();
    // The form feed in "A\fB" gives two pages, each with one start and one end event.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 2);

    // The next document places its first line three lines down and counts the same lines.
    const std::string second = dir.file("margins2.pdf");
    ASSERT_TRUE(printer.StartDoc("Margenes", second));
    // The left margin set after StartDoc still moves the first text by two cells.
    printer.nMargenIzq = 2;
    printer.Print({"C"});
    EXPECT_EQ(printer.nPrintLines(), 66);
    printer.EndDoc();
    const PdfWord c = pdfWord(pdfWords(second), "C");
    // 36 points is three lines of 12: the top margin set in the earlier document still holds.
    EXPECT_NEAR(c.yMin, 36, 0.3);
    EXPECT_NEAR(c.xMin, 14.4, 0.3);  // two characters of 10 per inch
}

// Print, PrintBox and PrintBarcode before StartDoc leave no canvas, and EndDoc then answers false.
TEST_F(PrinterObject, WithoutADocumentNothingIsDrawn)
{
    printer.Print({"lost"});
    printer.PrintBox(3, 3);
    printer.PrintBarcode(8, 300, 100, "1");
    EXPECT_EQ(printer.oCanvas(), nullptr);
    EXPECT_FALSE(printer.EndDoc());
}

TEST_F(PrinterObject, PreviewRecordsPagesAndReplaysThem)
{
    printer.lPreview = true;
    // With preview on, StartDoc takes no file name and the pages are kept as recordings that
    // recordedPages returns.
    ASSERT_TRUE(printer.StartDoc("Vista"));
    printer.Print({"\n\n     UNO\fDOS"});
    printer.EndDoc();
    ASSERT_EQ(printer.recordedPages().size(), 2u);

    // Full-page mode puts the origin at the paper's corner, so replayed positions are measured
    // from the paper's edge.
    QPrinter target(QPrinter::HighResolution);
    target.setFullPage(true);
    target.setOutputFileName(QString::fromStdString(dir.file("replay.pdf")));
    printer.replayRecordedPages(target);
    const auto words = pdfWords(dir.file("replay.pdf"));
    EXPECT_EQ(pdfPageCount(dir.file("replay.pdf")), 2);
    const PdfWord uno = pdfWord(words, "UNO");
    // Two line feeds and five spaces: 2 × 12 = 24 points down and 5 × 7.2 = 36 points in.
    EXPECT_NEAR(uno.xMin, 36, 0.5);
    EXPECT_NEAR(uno.yMin, 24, 0.5);
    EXPECT_EQ(pdfWord(words, "DOS").page, 2);

    std::unique_ptr<QDialog> preview(createPagePreview(printer, target));
    preview->resize(500, 700);
    preview->show();
    // The preview's picture is saved next to the test binary; nothing in it is compared.
    preview->grab().save(QString::fromStdString(std::string(TEST_BINARY_DIR) + "/preview.png"));
}
