/*
 * A push button that shows a picture loaded by resource name at a stored pixel size. The name and
 * the size are both kept, so changing either one reapplies the picture. Clicks reach OnClick
 * through the clicked signal.
 */
#include "kit/XBtnBmp.h"

#include "common/Ansi.h"
#include "kit/Colour.h"
#include "kit/Pictures.h"

XBtnBmp::XBtnBmp(QWidget *parent, const std::string &caption) : QPushButton(parent)
{
    setCaption(caption);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void XBtnBmp::setCaption(const std::string &caption)
{
    setText(toQt(caption));
}

std::string XBtnBmp::cCaption() const
{
    return fromQt(text());
}

void XBtnBmp::setBitmapSize(int width, int height)
{
    m_bmpWidth = width;
    m_bmpHeight = height;
    applyPicture();
}

void XBtnBmp::SetBitmaps(const std::string &name)
{
    m_bitmapName = name;
    applyPicture();
}

void XBtnBmp::applyPicture()
{
    const QPixmap pixmap = picture(m_bitmapName);
    // A null pixmap, for example from a name that gives no picture, clears the icon.
    setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    // The icon size is applied even when there is no icon, so a later picture uses it.
    setIconSize(QSize(m_bmpWidth, m_bmpHeight));
}

void XBtnBmp::setTextColour(int colour)
{
    // Only ButtonText is replaced, and every other palette role keeps its value.
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, toQColor(colour));
    setPalette(p);
}
