/*
 * A read-only box that paints its value as text itself, with no editor. Every setter stores its
 * setting and asks for a repaint; paintEvent builds the text through cText and draws it inside a
 * small inset.
 */
#include "kit/XNoEdit.h"

#include "common/Transform.h"
#include "kit/Colour.h"
#include "kit/TextAlign.h"
#include "kit/WidgetText.h"

#include <QPainter>

XNoEdit::XNoEdit(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void XNoEdit::SetValue(const Value &value)
{
    m_value = value;
    update();
}

void XNoEdit::SetPicture(const std::string &picture)
{
    m_picture = picture;
    update();
}

std::string XNoEdit::cText() const
{
    // A nil value shows nothing and a text without a picture shows as is; any other value goes
    // through displayText, or through Transform when there is a picture.
    if (m_value.isNil())
        return {};
    if (m_value.isText() && m_picture.empty())
        return m_value.text();
    return m_picture.empty() ? displayText(m_value) : Transform(m_value, m_picture);
}

void XNoEdit::setColours(int pane, int text)
{
    nClrPane = pane;
    nClrText = text;
    update();
}

void XNoEdit::setAlignment(int alignment)
{
    m_alignment = alignment;
    update();
}

void XNoEdit::setMultiLine(bool on)
{
    m_multiLine = on;
    update();
}

void XNoEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A negative pane colour leaves the background unpainted, and a negative text colour draws in
    // colour 0.
    if (nClrPane >= 0)
        painter.fillRect(rect(), toQColor(nClrPane));
    painter.setPen(toQColor(nClrText < 0 ? 0 : nClrText));
    painter.setFont(font());
    QString text = widgetText(cText());
    // When the low two alignment bits ask for left or right, a single line is trimmed of
    // surrounding blanks so they do not push it away from its edge.
    if ((m_alignment & 3) == taRIGHT || (m_alignment & 3) == taLEFT)
        text = m_multiLine ? text : text.trimmed();
    const QRect area = contentsRect().adjusted(4, 2, -4, -2);
    int flags = int(toQtAlignment(m_alignment | (m_multiLine ? 0 : taVCENTER)));
    flags |= m_multiLine ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.drawText(area, flags, text);
    QFrame::paintEvent(event);
}
