/*
 * Runs the grid's multi-line cell editor. Lines are stored with CRLF and shown with LF, so
 * "a\r\nb" survives a SetValue and xValue round trip. Keys go first to the grid's EditKeyDown, and
 * Escape cancels the row. Focus events report entering and leaving the cell, as the single-line
 * editor does.
 */
#include "grid/TBrowseMemo.h"

#include "common/Ansi.h"
#include "grid/EditorFocus.h"
#include "grid/GridGuard.h"
#include "grid/XEditBrowse.h"
#include "grid/core/GridKeyFlags.h"
#include "kit/VirtualKeys.h"

#include <QKeyEvent>

TBrowseMemo::TBrowseMemo(XEditBrowse *grid, XEditBrwCol *column) : QPlainTextEdit(grid), oGrid(grid), oColumn(column)
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    hide();
}

Value TBrowseMemo::xValue() const
{
    std::string text = fromQt(toPlainText());
    std::string stored;
    for (char ch : text) {
        if (ch == '\n')
            stored += "\r\n";
        else
            stored += ch;
    }
    return Value(stored);
}

void TBrowseMemo::SetValue(const Value &value)
{
    std::string text = value.isText() ? value.text() : (value.isNil() ? std::string() : value.toString());
    std::string shown;
    for (char ch : text)
        if (ch != '\r')
            shown += ch;
    setPlainText(toQt(shown));
}

int TBrowseMemo::memoHeight() const
{
    // The height is nMemoLines, or 6 without a column, times the height of "M", plus 6.
    const int lines = oColumn ? oColumn->nMemoLines : 6;
    return lines * fontMetrics().boundingRect(QStringLiteral("M")).height() + 6;
}

void TBrowseMemo::keyPressEvent(QKeyEvent *event)
{
    const int vk = vkOf(event);
    const int flags = GridKeyFlags::of(event->modifiers());
    if (oGrid) {
        int column = 0;
        // Finds this editor's column by scanning the grid; it stays 0 when none matches.
        for (int c = 1; c <= oGrid->nColumns; ++c)
            if (oGrid->Column(c) == oColumn)
                column = c;
        if (!oGrid->EditKeyDown(column, vk, flags).isNil()) {
            event->accept();
            return;
        }
        if (vk == Vk::Escape) {
            guarded([this] { oGrid->Save(false); });
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TBrowseMemo::focusInEvent(QFocusEvent *event)
{
    if (oGrid && oGrid->isEditing()) {
        for (int c = 1; c <= oGrid->nColumns; ++c)
            if (oGrid->Column(c) == oColumn)
                guarded([this, c] { oGrid->EditorFocused(c); });
    }
    QPlainTextEdit::focusInEvent(event);
}

void TBrowseMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (oGrid && !hasFocus())
        cellEditorLeft(*oGrid, this);
}
