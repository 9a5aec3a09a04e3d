#include "kit/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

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
    painter.end();
    return pixmap;
}

QPixmap drawnCancel(int size)
{
    return drawnPicture(size, [size](QPainter &painter) {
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
        painter.drawArc(circle, 90 * 16, 270 * 16);
        QPainterPath head;
        head.moveTo(size * 0.5, size * 0.05);
        head.lineTo(size * 0.72, size * 0.2);
        head.lineTo(size * 0.5, size * 0.35);
        head.closeSubpath();
        painter.fillPath(head, QColor(40, 90, 160));
    });
}

}  // namespace

void registerPicture(const std::string &name, const QPixmap &pixmap)
{
    registered().insert(QString::fromStdString(name).toUpper(), pixmap);
}

QPixmap picture(const std::string &name)
{
    const QString key = QString::fromStdString(name);
    if (key.isEmpty())
        return {};
    if (auto found = registered().constFind(key.toUpper()); found != registered().constEnd())
        return *found;
    for (const char *extension : {".png", ".bmp", ".svg", ".ico", ".jpg", ""}) {
        const QString path = ":/pictures/" + key + extension;
        if (QFile::exists(path)) {
            QPixmap pixmap(path);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    const QString upper = key.toUpper();
    if (upper == "BMP_CANCEL16")
        return drawnCancel(16);
    if (upper == "BMP_CANCEL")
        return drawnCancel(32);
    if (upper == "BMP_OK")
        return drawnOk(32);
    if (upper == "BMP_REFRESH")
        return drawnRefresh(32);
    return {};
}
