/*
 * A masked edit with a non-focusable "..." button inside its right end. Clicks, F2 and F3 all
 * reach OnButtonClick when it is set.
 */
#include "forms/TEditBtn.h"

#include "kit/VirtualKeys.h"

#include <QToolButton>

TEditBtn::TEditBtn(QWidget *parent) : TMaskEdit(parent), m_button(new QToolButton(this))
{
    m_button->setText("...");
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

void TEditBtn::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

bool TEditBtn::WMKeyDown(int vk, Qt::KeyboardModifiers modifiers)
{
    if ((vk == Vk::F2 || vk == Vk::F3) && !(modifiers & Qt::ControlModifier)) {
        ButtonClick();
        return false;
    }
    return TMaskEdit::WMKeyDown(vk, modifiers);
}

void TEditBtn::resizeEvent(QResizeEvent *event)
{
    TMaskEdit::resizeEvent(event);
    // The button is a square two pixels in from the top and right edges, and the text margin keeps
    // typing clear of it: a height of 24 gives a 20-pixel button at width - 22.
    const int side = height() - 4;
    m_button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}
