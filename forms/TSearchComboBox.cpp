/*
 * The combo box is editable from construction. On focus-in it stores its current text in Original,
 * converted from Qt. When lAutoSelect is explicitly false, it then clears any selection and puts
 * the caret at the end of the line edit.
 */
#include "forms/TSearchComboBox.h"

#include "common/Ansi.h"

#include <QLineEdit>
#include <QTimer>

TSearchComboBox::TSearchComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
}

void TSearchComboBox::focusInEvent(QFocusEvent *event)
{
    // Original is taken before the base handler runs, so it holds the text as it was when the
    // focus arrived.
    Original = fromQt(currentText());
    QComboBox::focusInEvent(event);
    if (lAutoSelect && !*lAutoSelect)
        QTimer::singleShot(0, this, [this] {
            if (QLineEdit *edit = lineEdit()) {
                edit->deselect();
                edit->end(false);
            }
        });
}
