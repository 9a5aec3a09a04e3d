// TPrinter: barcodes and pictures placed on the page.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/RegularFileRead.h"
#include "common/UserMessages.h"
#include "printing/PrintingWords.h"
#include "printing/TPrinter.h"
#include "printing/XBarcode.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

// The picture's file inside the pictures folder, or "" for a name that leads elsewhere.
QString pictureFile(const std::string &name)
{
    // canonicalPath resolves links and "..", and is empty when the folder does not exist.
    const QDir folder(toQt(programFolder()) + "/" + toQt(PrintingWords::picturesFolder));
    const QString base = folder.canonicalPath();
    if (base.isEmpty())
        return {};
    // Comparing canonical paths against base + "/" rejects names that resolve outside the folder,
    // through links as well. It also rejects a sibling folder whose name merely begins the same
    // way, and missing files.
    const QString file = QFileInfo(folder.absoluteFilePath(nativePath(name))).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(base + "/"))
        return {};
    return file;
}

}  // namespace

void TPrinter::PrintBarcode(int style, int width, int height, const std::string &code)
{
    if (!ensurePage())
        return;
    TBarcode barcode(style, code);
    // Tenths of a millimetre become pixels as dpi · tenths / 254; at 300 dpi, 500 (50 mm) gives
    // 590 after integer division. The cursor position is passed unchanged.
    barcode.Print(oCanvas(), nCol, nRow, horizontalDpi() * width / 254, verticalDpi() * height / 254);
}

bool TPrinter::PrintImage(double row, double column, const std::string &spec)
{
    const QStringList parts = toQt(spec).split(',');
    const std::string name = fromQt(parts.value(0).trimmed());
    // The limits default to the full page size; a missing, non-numeric or non-positive value keeps
    // the default.
    double widthMm = pageWidthTenthsMm() / 10.0;
    double heightMm = pageHeightTenthsMm() / 10.0;
    bool ok = false;
    if (parts.size() > 1) {
        const double value = parts[1].trimmed().toDouble(&ok);
        if (ok && value > 0)
            widthMm = value;
    }
    if (parts.size() > 2) {
        const double value = parts[2].trimmed().toDouble(&ok);
        if (ok && value > 0)
            heightMm = value;
    }
    const QString file = pictureFile(name);
    if (file.isEmpty()) {
        debugLog("PrintImage: " + name + " no está en la carpeta de imágenes"_ansi);
        return false;
    }
    // The pictures folder may be written by others: only a regular file of a picture's
    // size goes to the image reader.
    const RegularFileRead read = readRegularFile(fromQt(file), PrintingWords::longestPictureFile);
    // A refused read is reported through MSGSTOP with the reader's message; any other outcome that
    // is not Read just returns false.
    if (read.outcome == RegularFileRead::Outcome::Refused)
        MSGSTOP(read.message);
    if (read.outcome != RegularFileRead::Outcome::Read)
        return false;
    const QImage picture = QImage::fromData(QByteArrayView(read.bytes.data(), qsizetype(read.bytes.size())));
    // A page is started only once the picture has decoded.
    if (picture.isNull() || !ensurePage())
        return false;
    // Dots per inch divided by 25.4 gives pixels per millimetre.
    const double dpiX = horizontalDpi() / 25.4;
    const double dpiY = verticalDpi() / 25.4;
    // The picture is first fitted to the width limit, then shrunk to the height limit if too tall.
    // At 300 dpi a 1000×2000 picture with limits 50×80 mm would be 590.6×1181 px, so it becomes
    // 472.4×944.9 px.
    double width = widthMm * dpiX;
    double height = picture.height() * width / picture.width();
    if (height > heightMm * dpiY) {
        height = heightMm * dpiY;
        width = picture.width() * height / picture.height();
    }
    oCanvas()->drawImage(QRectF(column * dpiX, row * dpiY, width, height), picture);
    return true;
}
