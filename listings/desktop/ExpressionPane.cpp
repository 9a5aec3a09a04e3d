/*
 * Colours an expression field's base: the default base of a fresh widget when valid, otherwise the
 * fixed light red, which showsInvalid compares against exactly.
 */
#include "listings/desktop/ExpressionPane.h"

#include <QPalette>
#include <QWidget>

namespace {
const QColor invalidPane(255, 220, 220);
}

void showExpressionState(QWidget *field, bool valid)
{
    QPalette palette = field->palette();
    // A default-constructed widget supplies the valid colour, so a field that was painted red gets
    // its normal base back.
    palette.setColor(QPalette::Base, valid ? QWidget().palette().color(QPalette::Base) : invalidPane);
    field->setPalette(palette);
}

bool showsInvalid(const QWidget *field)
{
    return field->palette().color(QPalette::Base) == invalidPane;
}
