/*
 * Resolves a picture name to a pixmap by looking, in order, at pictures registered at run time, at
 * resource files under ":/pictures/" with several extensions, and at a small set of bitmaps drawn
 * in code. The registry and the drawn set are keyed by the upper-cased name, so they match in any
 * case, while the resource lookup uses the name as given. Drawn bitmaps are painted afresh on a
 * transparent square at each lookup. setButtonPicture builds on picture to give a button its icon.
 */
#include "kit/Pictures.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// A function-local static, so the registry exists on first use whatever the order of static
// initialization; registerPicture fills it and picture reads it.
QHash<QString, QPixmap> &registered()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

// A transparent square of that size, drawn on with antialiasing.
QPixmap drawnPicture(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ends the painting before the pixmap leaves, so no painter is still active on it.
    painter.end();
    return pixmap;
}

QPixmap drawnCancel(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        // The pen scales with the size but is at least 2 pixels: 2 at 16, 5 at 32. The inset m is
        // a quarter of the size, so at 16 the cross runs from (4,4) to (12,12).
        painter.setPen(QPen(QColor(200, 30, 30), std::max(2, size / 6), Qt::SolidLine, Qt::RoundCap));
        const int m = size / 4;
        painter.drawLine(m, m, size - m, size - m);
        painter.drawLine(size - m, m, m, size - m);
    });
}

QPixmap drawnOk(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        painter.setPen(QPen(QColor(30, 140, 30), std::max(2, size / 6), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(size / 5, size / 2, size * 2 / 5, size * 3 / 4);
        painter.drawLine(size * 2 / 5, size * 3 / 4, size * 4 / 5, size / 4);
    });
}

QPixmap drawnRefresh(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        const int width = std::max(2, size / 8);
        painter.setPen(QPen(QColor(40, 90, 160), width, Qt::SolidLine, Qt::RoundCap));
        const QRectF circle(size * 0.2, size * 0.2, size * 0.6, size * 0.6);
        // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and turns 270
        // degrees counter-clockwise, leaving the top-right quarter open where the arrowhead points
        // along it.
        painter.drawArc(circle, 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(size * 0.5, size * 0.05);
        head.lineTo(size * 0.72, size * 0.2);
        head.lineTo(size * 0.5, size * 0.35);
        head.closeSubpath();
        painter.fillPath(head, QColor(40, 90, 160));
    });
}

QPixmap drawnSign(int size, bool plus)
{
    return drawnPicture(size, [size, plus](QPainter &painter) {
        const QColor colour = plus ? QColor(30, 140, 30) : QColor(200, 30, 30);
        painter.setPen(QPen(colour, std::max(2, size / 6), Qt::SolidLine, Qt::RoundCap));
        const int m = size / 4;
        painter.drawLine(m, size / 2, size - m, size / 2);
        if (plus)
            painter.drawLine(size / 2, m, size / 2, size - m);
    });
}

QPixmap drawnPencil(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        QPainterPath body;
        body.moveTo(size * 0.15, size * 0.85);
        body.lineTo(size * 0.22, size * 0.62);
        body.lineTo(size * 0.7, size * 0.14);
        body.lineTo(size * 0.86, size * 0.3);
        body.lineTo(size * 0.38, size * 0.78);
        body.closeSubpath();
        painter.fillPath(body, QColor(230, 170, 40));
        painter.drawPath(body);
    });
}

QPixmap drawnCopy(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        painter.setPen(QPen(QColor(60, 80, 120), 1));
        const double page = size * 0.55;
        // The second sheet is drawn after the first and covers its lower right part.
        for (const double offset : {size * 0.12, size * 0.33}) {
            const QRectF sheet(offset, offset, page, page);
            painter.fillRect(sheet, Qt::white);
            painter.drawRect(sheet);
        }
    });
}

QPixmap drawnPrinter(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        painter.fillRect(QRectF(size * 0.28, size * 0.1, size * 0.44, size * 0.3), Qt::white);
        painter.drawRect(QRectF(size * 0.28, size * 0.1, size * 0.44, size * 0.3));
        painter.fillRect(QRectF(size * 0.1, size * 0.4, size * 0.8, size * 0.32), QColor(150, 150, 160));
        painter.drawRect(QRectF(size * 0.1, size * 0.4, size * 0.8, size * 0.32));
        painter.fillRect(QRectF(size * 0.28, size * 0.62, size * 0.44, size * 0.28), Qt::white);
        painter.drawRect(QRectF(size * 0.28, size * 0.62, size * 0.44, size * 0.28));
    });
}

QPixmap drawnMagnifier(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
        painter.setPen(QPen(QColor(40, 90, 160), std::max(2, size / 8), Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(size * 0.15, size * 0.15, size * 0.45, size * 0.45));
        painter.drawLine(QPointF(size * 0.55, size * 0.55), QPointF(size * 0.85, size * 0.85));
    });
}

// The kit's own small bitmaps by upper-case name.
QPixmap drawnKitPicture(const QString &upper)
{
    // Built once on first call; each entry draws its bitmap only when asked. Names ending in "16"
    // and the edit buttons draw at 16 pixels, the rest listed at 32.
    static const QHash<QString, std::function<QPixmap()>> drawn{
        {"BMP_CANCEL16", [] { return drawnCancel(16); }},
        {"BMP_CANCEL", [] { return drawnCancel(32); }},
        {"BMP_OK16", [] { return drawnOk(16); }},
        {"BMP_OK", [] { return drawnOk(32); }},
        {"BMP_REFRESH", [] { return drawnRefresh(32); }},
        {"BMP_INSERT", [] { return drawnSign(16, true); }},
        {"BMP_DELETE", [] { return drawnSign(16, false); }},
        {"BMP_EDIT", [] { return drawnPencil(16); }},
        {"BMP_COPY", [] { return drawnCopy(16); }},
        {"BMP_PRINTER", [] { return drawnPrinter(16); }},
        {"EDITBUSCAR", [] { return drawnMagnifier(16); }},
    };
    const auto found = drawn.constFind(upper);
    // An unknown name gives a null pixmap.
    return found == drawn.constEnd() ? QPixmap() : (*found)();
}

}  // namespace

void setButtonPicture(QAbstractButton *button, const std::string &name)
{
    const QPixmap pixmap = picture(name);
    // A null pixmap gives an empty icon; the icon size changes only when a picture was found.
    button->setIcon(QIcon(pixmap));
    if (!pixmap.isNull())
        button->setIconSize(pixmap.size());
}

void registerPicture(const std::string &name, const QPixmap &pixmap)
{
    // Stored under the upper-cased name, matching picture's lookup in any case; a second
    // registration under the same name replaces the first.
    registered().insert(QString::fromStdString(name).toUpper(), pixmap);
}

QPixmap picture(const std::string &name)
{
    const QString key = QString::fromStdString(name);
    if (key.isEmpty())
        return {};
    // Registered pictures take precedence over resources, which take precedence over drawn ones.
    if (auto found = registered().constFind(key.toUpper()); found != registered().constEnd())
        return *found;
    // The empty extension last lets a name that already carries its extension resolve; a file that
    // exists but fails to load is passed over for the next extension.
    for (const char *extension : {".png", ".bmp", ".svg", ".ico", ".jpg", ""}) {
        const QString path = ":/pictures/" + key + extension;
        if (QFile::exists(path)) {
            QPixmap pixmap(path);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return drawnKitPicture(key.toUpper());
}
