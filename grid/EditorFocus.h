#pragma once
// What a cell editor losing the focus does to the row in edit: the focus going to the grid
// commits it; going to another control of the same form (not a cell editor, not the form
// itself) cancels it; going to another editor, the form or another window (a drop-down,
// a message box) leaves the edit running.
class QWidget;
class XEditBrowse;

void cellEditorLeft(XEditBrowse &grid, const QWidget *editor);
// Whether a widget is one of the grid's cell editors (one-line or memo).
bool isCellEditor(const QWidget *widget);
