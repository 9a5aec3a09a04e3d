/*
 * Draws a flat button itself: a face fill that reacts to disabled, pressed and hover states, a
 * dotted focus rectangle, a picture and caption placed as one block by the alignment, and a
 * shortcut label in the top-right corner. Hover comes from enter and leave events, enabled by
 * WA_Hover, and clicks go to the OnClick callback. Sizes in design units pass through scaled
 * before use.
 */
#include "kit/TButtonEx.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/Fonts.h"
#include "kit/Pictures.h"
#include "kit/TextAlign.h"
#include "kit/WidgetText.h"

#include <QPainter>

TButtonEx::TButtonEx(QWidget *parent, const std::string &caption) : QAbstractButton(parent)
{
    m_shortcutFont = shortcutFont();
    setCaption(caption);
    setAttribute(Qt::WA_Hover);
    // OnClick is read at click time, so it can be set or cleared after construction.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

std::string TButtonEx::cCaption() const
{
    return fromQt(text());
}

void TButtonEx::setCaption(const std::string &caption)
{
    setText(widgetText(caption));
    update();
}

void TButtonEx::setPaneColour(int colour)
{
    m_paneColour = colour;
    update();
}

void TButtonEx::setTextColour(int colour)
{
    m_textColour = colour;
    update();
}

void TButtonEx::setStyle(int style)
{
    m_style = style;
    update();
}

void TButtonEx::setBitmap(const std::string &name, int width, int height)
{
    m_bitmapName = name;
    setPicture(picture(name), width, height);
}

void TButtonEx::setPicture(const QPixmap &pixmap, int width, int height)
{
    m_picture = pixmap;
    // Explicit sizes replace the picture size; otherwise the first picture's own size sticks, so
    // setBitmap("x", 16, 16) followed by setBitmap("y") keeps the scaled 16 by 16.
    if (width > 0 && height > 0)
        m_pictureSize = QSize(scaled(width), scaled(height));
    else if (m_pictureSize.isEmpty())
        m_pictureSize = pixmap.size();
    update();
}

void TButtonEx::setAlignment(int alignment)
{
    m_alignment = alignment;
    update();
}

void TButtonEx::setMargin(int margin)
{
    m_margin = margin;
    update();
}

void TButtonEx::setShortcut(const std::string &text)
{
    m_shortcut = text;
    update();
}

void TButtonEx::setShortcutFont(const QFont &font)
{
    m_shortcutFont = font;
    update();
}

QSize TButtonEx::sizeHint() const
{
    const QSize textSize = fontMetrics().size(0, text());
    // Text and picture widths add up while the height takes the taller one, plus 24 and 16 units
    // of padding.
    return {textSize.width() + m_pictureSize.width() + scaled(24), std::max(textSize.height(), m_pictureSize.height()) + scaled(16)};
}

QColor TButtonEx::faceColour() const
{
    // Colours below zero fall back to the style's defaults; only style 2 gives the dark look.
    QColor face = m_paneColour >= 0 ? toQColor(m_paneColour)
                                    : (m_style == 2 ? QColor(52, 81, 87) : QColor(225, 225, 225));
    // The order sets precedence: disabled over pressed, pressed over hover.
    if (!isEnabled())
        return QColor::fromHsv(face.hue(), face.saturation() / 3, std::min(255, face.value() + 30));
    if (isDown())
        return face.darker(125);
    if (m_hot)
        return face.lighter(115);
    return face;
}

QColor TButtonEx::captionColour() const
{
    QColor colour = m_textColour >= 0 ? toQColor(m_textColour) : (m_style == 2 ? Qt::white : QColor(64, 64, 64));
    if (!isEnabled())
        colour.setAlpha(110);
    return colour;
}

void TButtonEx::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect area = rect();
    painter.fillRect(area, faceColour());
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setPen(QPen(captionColour(), 1, Qt::DotLine));
        painter.drawRect(area.adjusted(2, 2, -3, -3));
    }

    const int margin = scaled(m_margin);
    const QSize pictureSize = m_picture.isNull() ? QSize() : m_pictureSize;
    // The gap appears only when both a picture and a caption are shown.
    const int gap = (!pictureSize.isEmpty() && !text().isEmpty()) ? scaled(8) : 0;
    const QSize textSize = fontMetrics().size(0, text());
    const int block = pictureSize.width() + gap + textSize.width();
    int x;
    // Picture, gap and text form one block; centred in a 100-pixel button with a 16-pixel picture,
    // 8-pixel gap and 40-pixel text, the block is 64 wide and starts at 18.
    switch (m_alignment & 3) {
    case taLEFT: x = margin; break;
    case taRIGHT: x = area.width() - margin - block; break;
    default: x = (area.width() - block) / 2; break;
    }
    if (!pictureSize.isEmpty()) {
        const QRect target(QPoint(x, (area.height() - pictureSize.height()) / 2), pictureSize);
        if (!isEnabled())
            painter.setOpacity(0.45);
        painter.drawPixmap(target, m_picture);
        painter.setOpacity(1);
        x += pictureSize.width() + gap;
    }
    if (!text().isEmpty()) {
        painter.setPen(captionColour());
        painter.setFont(font());
        const QRect textRect(x, 0, std::max(0, area.width() - x), area.height());
        int flags = Qt::AlignVCenter | Qt::TextWordWrap;
        // A centred caption with no picture is centred over the whole button; otherwise the text
        // starts right after the picture, left-aligned, so the block keeps its place.
        flags |= (m_alignment & 3) == taCENTER && pictureSize.isEmpty() ? Qt::AlignHCenter : Qt::AlignLeft;
        if ((m_alignment & 3) == taCENTER && pictureSize.isEmpty())
            painter.drawText(area, flags, text());
        else
            painter.drawText(textRect, flags, text());
    }
    if (!m_shortcut.empty()) {
        painter.setFont(m_shortcutFont);
        QColor colour = captionColour();
        colour.setAlpha(std::min(colour.alpha(), 190));
        painter.setPen(colour);
        const int down = isDown() ? 1 : 0;
        // When pressed the label moves one pixel down and, through the wider rectangle, one pixel
        // right.
        const QRect corner(0, scaled(4) + down, area.width() - scaled(6) + down, QFontMetrics(m_shortcutFont).height());
        painter.drawText(corner, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, toQt(m_shortcut));
    }
}

void TButtonEx::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TButtonEx::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}
