/*
 * logoPlacement fits a picture into a rectangle while keeping its aspect ratio, and PRINTLOGO
 * draws it on the printer's canvas at that place.
 */
#include "printing/PrintLogo.h"

#include "printing/TPrinter.h"

#include <QPainter>

QRect logoPlacement(QSize picture, const QRect &rectangle, int alignment)
{
    if (picture.isEmpty() || rectangle.isEmpty())
        return {};
    // qint64 keeps the product from overflowing; a 200×100 picture in a 400×300 rectangle gets
    // height 200, placed 50 below the top.
    const int height = int(qint64(rectangle.width()) * picture.height() / picture.width());
    if (height <= rectangle.height())
        return QRect(rectangle.left(), rectangle.top() + (rectangle.height() - height) / 2, rectangle.width(), height);
    // A 100×200 picture in 400×300 would need height 800, so it gets width 150; alignment 2 puts
    // its left edge at right + 1 − 150, and values other than 2 or 6 leave it at the left.
    const int width = int(qint64(rectangle.height()) * picture.width() / picture.height());
    int left = rectangle.left();
    if (alignment == 2)
        left = rectangle.right() + 1 - width;
    else if (alignment == 6)
        left = rectangle.left() + (rectangle.width() - width) / 2;
    return QRect(left, rectangle.top(), width, rectangle.height());
}

void PRINTLOGO(const QPixmap &picture, const QRect &rectangle, int alignment)
{
    QPainter *canvas = Printer().oCanvas();
    const QRect target = logoPlacement(picture.size(), rectangle, alignment);
    // Nothing is drawn without a canvas or for an empty placement.
    if (!canvas || target.isEmpty())
        return;
    // The smooth scaling stands for the halftone stretch mode; the canvas's own mode comes back.
    const bool smooth = canvas->testRenderHint(QPainter::SmoothPixmapTransform);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas->drawPixmap(target, picture);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
