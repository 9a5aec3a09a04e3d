/*
 * Writes a form's header fields into one recovery text and reads them back. visitFields walks the
 * controls depth-first in the given order, skips editable grids, and hands each control to a
 * visitor lambda. A visitor that recognises the control (plain or rich memo, XEdit, combo) stores
 * or restores its value and answers true. For anything else it answers false, and the walk
 * descends into that control's direct children. Both GETCAMPOS overloads share this walk, so
 * reading back meets the controls in the same order they were appended.
 */
#include "forms/FormFields.h"

#include "common/Ansi.h"
#include "data/RecoveryValues.h"
#include "forms/EditableGrid.h"
#include "kit/XEdit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Only direct children are returned; deeper levels come from visitFields recursing, which keeps
// the order depth-first.
std::vector<QWidget *> childrenOf(QWidget *container)
{
    std::vector<QWidget *> children;
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        children.push_back(child);
    return children;
}

// Visits the stored controls in order; visit answers for each control whether it took it.
template <typename Visit>
void visitFields(const std::vector<QWidget *> &controls, Visit &visit)
{
    for (QWidget *control : controls) {
        // A grid is skipped together with all its children, because its rows are stored apart.
        if (dynamic_cast<EditableGrid *>(control))
            continue;
        if (visit(control))
            continue;
        // A control the visitor did not take is treated as a container.
        visitFields(childrenOf(control), visit);
    }
}

}  // namespace

std::string GETCAMPOS(const std::vector<QWidget *> &controls)
{
    std::string fields;
    auto visit = [&](QWidget *control) {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            appendRecoveryField(fields, fromQt(memo->toPlainText()));
        } else if (auto *text = qobject_cast<QTextEdit *>(control)) {
            appendRecoveryField(fields, fromQt(text->toPlainText()));
        } else if (auto *edit = dynamic_cast<XEdit *>(control)) {
            appendRecoveryField(fields, edit->xValue());
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // A drop-down list stores its 1-based index as a number (the third entry as 3), an
            // editable combo its text, so the reader can tell them apart by the value's type.
            appendRecoveryField(fields, combo->isEditable() ? Value(fromQt(combo->currentText()))
                                                            : Value(combo->currentIndex() + 1));
        } else {
            return false;
        }
        return true;
    };
    visitFields(controls, visit);
    return fields;
}

// Each recognised control takes the next value off the front of fields through GETVALUE, so fields
// shrinks as the walk goes.
void GETCAMPOS(const std::vector<QWidget *> &controls, std::string &fields)
{
    auto visit = [&](QWidget *control) {
        // Controls past the end of the text keep what they hold.
        if (fields.empty())
            return true;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            memo->setPlainText(toQt(GETVALUE(fields).text()));
        } else if (auto *text = qobject_cast<QTextEdit *>(control)) {
            text->setPlainText(toQt(GETVALUE(fields).text()));
        } else if (auto *edit = dynamic_cast<XEdit *>(control)) {
            edit->SetValue(GETVALUE(fields));
            // Validation runs only on enabled edits, and only after the value is set.
            if (edit->isEnabled())
                edit->Valid();
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            const Value value = GETVALUE(fields);
            if (value.isNumber())
                combo->setCurrentIndex(int(value.number()) - 1);
            else
                combo->setCurrentText(toQt(value.text()));
        } else {
            return false;
        }
        return true;
    };
    visitFields(controls, visit);
}
