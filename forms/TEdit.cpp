/*
 * An edit that checks its required colour after every value set, focus loss, required change and
 * switch out of read-only, so an empty required field shows pink.
 */
#include "forms/TEdit.h"

#include "kit/Colour.h"

TEdit::TEdit(QWidget *parent) : XEdit(parent) {}

void TEdit::SetReadOnly(bool on)
{
    setReadOnly(on);
    setPaneColour(on ? nClrReadOnlyPane : noColour);
    setTextColour(on ? nClrReadOnlyText : noColour);
    // Turning read-only on keeps the read-only colours, while turning it off clears them first so
    // the required colour can be painted over.
    if (!on)
        CheckRequired();
}

void TEdit::setRequired(bool on)
{
    m_required = on;
    CheckRequired();
}

bool TEdit::CheckRequired()
{
    // Nobody can fill a read-only field, so it keeps the read-only colours.
    if (m_required && !isReadOnly())
        showRestingPane(isEmptyValue() ? rgbColour(255, 200, 200) : noColour);
    return m_required;
}

Value TEdit::SetValue(const Value &value)
{
    XEdit::SetValue(value);
    CheckRequired();
    return xValue();
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    CheckRequired();
    XEdit::focusOutEvent(event);
}
