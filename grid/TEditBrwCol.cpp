// The grid column's setters that reach its editors.
#include "grid/TBrowseEdit.h"
#include "grid/TBrowseMemo.h"
#include "grid/TEditBrowse.h"

void TEditBrwCol::SetWidth(int width)
{
    XEditBrwCol::SetWidth(width);
    // The filter editor is one pixel narrower than the column and keeps its height.
    if (oFilter)
        oFilter->resize(width - 1, oFilter->height());
}

void TEditBrwCol::SetFilter(bool on)
{
    XEditBrwCol::SetFilter(on);
    if (!oFilter)
        return;
    oFilter->setEnabled(on);
    // Turning the filter off also clears its text.
    if (!on)
        oFilter->SetValue(Value(std::string()));
}

void TEditBrwCol::SetReadonly(bool on)
{
    XEditBrwCol::SetReadonly(on);
    if (oMemo) {
        oMemo->setReadOnly(on);
        // A read-only editor takes focus only by a click, so Tab passes over it.
        oMemo->setFocusPolicy(on ? Qt::ClickFocus : Qt::StrongFocus);
    }
    if (!oEdit)
        return;
    oEdit->setReadOnly(on);
    oEdit->setFocusPolicy(on ? Qt::ClickFocus : Qt::StrongFocus);
}

void TEditBrwCol::SetVisible(bool on)
{
    XEditBrwCol::SetVisible(on);
    if (on)
        return;
    if (oEdit)
        oEdit->hide();
    if (oMemo)
        oMemo->hide();
    // Hiding a filtered column clears its filter text and fires OnFilter, so the grid filters
    // again without this column.
    if (lFilter && oFilter) {
        oFilter->hide();
        oFilter->SetValue(Value(std::string()));
        if (oGrid && oGrid->OnFilter)
            oGrid->OnFilter(*oGrid, *this);
    }
}
