/*
 * titlePicture paints one title-bar picture onto a transparent square pixmap with antialiasing.
 * The kind of picture picks the shapes and colours. The state lightens or darkens the fill through
 * stateFace, and marked switches the notes and task pictures to their alternate fill. The icon
 * backdrop ignores both state and marked.
 */
#include "forms/TitlePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor stateFace(TitleState state, QColor normal)
{
    switch (state) {
    // The hot fill is 25% lighter and the pressed fill is darker by a factor of 1.3. Any other
    // state keeps the given colour.
    case TitleState::Hot: return normal.lighter(125);
    case TitleState::Pressed: return normal.darker(130);
    default: return normal;
    }
}

}  // namespace

QPixmap titlePicture(TitlePicture which, int size, TitleState state, bool marked)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts 1-pixel strokes on pixel centres, so the antialiased outlines
    // stay sharp.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    switch (which) {
    case TitlePicture::IconBackdrop: {
        QLinearGradient gradient(0, 0, 0, size);
        gradient.setColorAt(0, QColor(255, 255, 255, 235));
        gradient.setColorAt(1, QColor(200, 215, 235, 235));
        painter.setPen(QPen(QColor(60, 90, 140), 1.5));
        painter.setBrush(gradient);
        // The corner radius is a sixth of the size, so 8 pixels for a 48-pixel picture.
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), size / 6.0, size / 6.0);
        break;
    }
    case TitlePicture::Close: {
        // The close face takes a brighter red once hot or pressed, and stateFace then adjusts that
        // red further.
        const QColor face = stateFace(state, state == TitleState::Normal ? QColor(190, 70, 60) : QColor(220, 60, 45));
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(box, 4, 4);
        // The cross is at least 2 pixels thick and a tenth of the size above 20 pixels, so 3 at
        // size 30.
        painter.setPen(QPen(Qt::white, std::max(2.0, size / 10.0), Qt::SolidLine, Qt::RoundCap));
        // The cross runs from 30% to 70% of the size on both axes, so from 6 to 14 for a 20-pixel
        // picture.
        const qreal m = size * 0.3;
        painter.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        painter.drawLine(QPointF(size - m, m), QPointF(m, size - m));
        break;
    }
    case TitlePicture::Help: {
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
        painter.setBrush(stateFace(state, QColor(40, 110, 180)));
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        QFont font;
        font.setBold(true);
        // The question mark is 70% of the picture's height, so 14 pixels at size 20.
        font.setPixelSize(int(size * 0.7));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, "?");
        break;
    }
    case TitlePicture::Clock: {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(stateFace(state, QColor(70, 120, 170)));
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        // Both hands start at the centre. One points up to 22% from the top and the other right to
        // 72% across, reusing the white 1.5 pen of the rim.
        painter.drawLine(QPointF(size / 2.0, size / 2.0), QPointF(size / 2.0, size * 0.22));
        painter.drawLine(QPointF(size / 2.0, size / 2.0), QPointF(size * 0.72, size / 2.0));
        break;
    }
    case TitlePicture::Notes: {
        painter.setPen(QPen(QColor(90, 80, 20), 1));
        painter.setBrush(stateFace(state, marked ? QColor(255, 220, 60) : QColor(235, 235, 200)));
        painter.drawRect(box.adjusted(2, 1, -2, -1));
        // Three note lines sit at the size times 1/4.5, 2/4.5 and 3/4.5, plus 2. At size 18 that
        // gives 6, 10 and 14, spanning 30% to 70% of the width.
        for (int line = 1; line <= 3; ++line)
            painter.drawLine(QPointF(size * 0.3, size * line / 4.5 + 2), QPointF(size * 0.7, size * line / 4.5 + 2));
        break;
    }
    case TitlePicture::Task: {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(stateFace(state, marked ? QColor(60, 170, 80) : QColor(110, 130, 150)));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        painter.setPen(QPen(Qt::white, 1.5));
        // Two strokes draw a tick from the left middle down to 70% and up to the upper right.
        painter.drawLine(QPointF(size * 0.25, size * 0.5), QPointF(size * 0.45, size * 0.7));
        painter.drawLine(QPointF(size * 0.45, size * 0.7), QPointF(size * 0.78, size * 0.3));
        break;
    }
    }
    return pixmap;
}
