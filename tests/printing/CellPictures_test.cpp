// The picture escape and PrintImage: pictures from the pictures folder only, placed at the
// cursor and scaled to the width (or height) asked for.
#include "OwnProgramFolder.h"
#include "PdfReading.h"
#include "PlantedFiles.h"
#include "common/UserMessages.h"
#include "printing/PrintingWords.h"
#include "printing/TPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

const std::string ESC = "\x1B";

// A red picture twice as wide as high.
void writePicture(const std::string &file)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
}

bool isRed(const QColor &colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

// The bounding box of the red pixels of a page.
QRect redArea(const QImage &page)
{
    QRect area;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isRed(page.pixelColor(x, y)))
                area |= QRect(x, y, 1, 1);
    return area;
}

}  // namespace

TEST(CellPictures, PictureEscapeDrawsAtTheCursorAndTextGoesOn)
{
    OwnProgramFolder folder;
    QDir().mkpath(QString::fromStdString(folder.file("Imagenes/logos")));
    writePicture(folder.file("Imagenes/logos/red.png"));
    const std::string pdf = folder.file("pictures.pdf");
    TPrinter printer;
    printer.Initialize();
    ASSERT_TRUE(printer.StartDoc("Imagen", pdf));
    // Cursor at one inch across, one inch down; 40 mm wide, at most 50 mm high.
    printer.Print({"\n\n\n\n\n\n          " + ESC + "|logos/red.png,40,50|after"});
    // Height 10 mm limits it: 20 mm wide.
    printer.PrintLine({ESC + "|logos/red.png,40,10|"});
    printer.EndDoc();

    EXPECT_EQ(pdfImageCount(pdf), 2);
    const auto words = pdfWords(pdf);
    const PdfWord after = pdfWord(words, "after");
    EXPECT_NEAR(after.xMin, 72, 0.3);
    EXPECT_NEAR(after.yMin, 72, 0.3);

    // At 100 dpi: the first picture from (100, 100), 40 mm = 157 pixels wide, 79 high.
    const QImage page = pdfPage(pdf, 1, 100);
    const QRect first = redArea(page.copy(95, 0, page.width() - 95, page.height())).translated(95, 0);
    EXPECT_NEAR(first.left(), 100, 2);
    EXPECT_NEAR(first.top(), 100, 2);
    EXPECT_NEAR(first.width(), 157, 2);
    EXPECT_NEAR(first.height(), 79, 2);
    // The second on the next line (one sixth of an inch further down), at the left margin.
    const QRect second = redArea(page.copy(0, 0, 95, page.height()));
    EXPECT_NEAR(second.left(), 0, 2);
    EXPECT_NEAR(second.top(), 117, 2);
    EXPECT_NEAR(second.width(), 79, 2);
    EXPECT_NEAR(second.height(), 39, 2);
}

TEST(CellPictures, OnlyPicturesInsideThePicturesFolder)
{
    OwnProgramFolder folder;
    QDir().mkpath(QString::fromStdString(folder.file("Imagenes")));
    writePicture(folder.file("Imagenes/red.png"));
    writePicture(folder.file("outside.png"));
    QFile::link(QString::fromStdString(folder.file("outside.png")),
                QString::fromStdString(folder.file("Imagenes/link.png")));
    const std::string pdf = folder.file("refused.pdf");
    TPrinter printer;
    printer.Initialize();
    ASSERT_TRUE(printer.StartDoc("Imagen", pdf));
    struct Case {
        std::string spec;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"red.png,10", true},
        {"../outside.png,10", false},
        {folder.file("outside.png") + ",10", false},
        {folder.file("Imagenes/red.png") + ",10", true},
        {"link.png,10", false},
        {"missing.png,10", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(printer.PrintImage(0, 0, c.spec), c.drawn);
    }
    printer.Print({ESC + "|../outside.png|text"});
    printer.EndDoc();
    EXPECT_EQ(pdfImageCount(pdf), 2);
    EXPECT_FALSE(pdfWord(pdfWords(pdf), "text").text.empty());
}

TEST(CellPictures, PlantedFilesInThePicturesFolderAreRefusedAtOnce)
{
    OwnProgramFolder folder;
    QDir().mkpath(QString::fromStdString(folder.file("Imagenes")));
    const std::vector<PlantedFile> planted =
        plantFiles(folder.file("Imagenes"), "%s.png", PrintingWords::longestPictureFile);
    std::vector<std::string> boxes;
    const StopBoxHandler previous =
        setStopBoxHandler([&](const std::string &text, const std::string &) { boxes.push_back(text); });
    TPrinter printer;
    printer.Initialize();
    ASSERT_TRUE(printer.StartDoc("Imagen", folder.file("planted.pdf")));
    for (const PlantedFile &file : planted) {
        SCOPED_TRACE(file.kind);
        boxes.clear();
        // Printing stays on this thread (painters are not for others); a hang shows as the
        // test's time-out, a read that goes on far too long as this hang guard (ten times
        // the normal time).
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(printer.PrintImage(0, 0, file.name + ",10"));
        printer.Print({ESC + "|" + file.name + "|text"});
        EXPECT_LT(clock.elapsed(), 20000);
        // The link leads out of the folder and is refused by name, into the log.
        if (file.kind == planted[0].kind)
            continue;
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].find(file.kind == planted[2].kind ? "es demasiado grande" : "no es un archivo normal"),
                  std::string::npos)
            << boxes[0];
    }
    printer.EndDoc();
    setStopBoxHandler(previous);
    EXPECT_EQ(pdfImageCount(folder.file("planted.pdf")), 0);
}
