/*
 * Looks at the widget that holds the focus after a cell editor lost it and, by the rules in the
 * header, saves the grid's edit (true when the grid got the focus) inside guarded.
 */
#include "grid/EditorFocus.h"

#include "grid/GridGuard.h"
#include "grid/TBrowseEdit.h"
#include "grid/TBrowseMemo.h"
#include "grid/XEditBrowse.h"

#include <QApplication>

bool isCellEditor(const QWidget *widget)
{
    return dynamic_cast<const TBrowseEdit *>(widget) || dynamic_cast<const TBrowseMemo *>(widget);
}

void cellEditorLeft(XEditBrowse &grid, const QWidget *editor)
{
    QWidget *next = QApplication::focusWidget();
    if (!next || next->window() != editor->window() || next == editor->window() || isCellEditor(next))
        return;
    if (next == &grid)
        guarded([&grid] { grid.Save(true); });
    else
        guarded([&grid] { grid.Save(false); });
}
