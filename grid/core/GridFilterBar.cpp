// The filter bar: a filter editor per column on the first client line. The grid does not
// filter rows itself; the form's OnFilter reads the filter editors and reloads the rows.
#include "grid/core/GridModel.h"

void GridModel::SetFilterBar(bool on)
{
    lFilterBar = on;
    if (on) {
        PlaceEdits(false);
        editors().clearFilterValues();
    } else {
        editors().hideFilterEditors();
    }
    AdjustBars(true);
    Refresh(true);
    repaintFrame();
}

void GridModel::FilterChange(int column)
{
    editors().stopFilterTimer();
    m_filterColumn = column;
    m_filterArmed = true;
    editors().startFilterTimer(filterWaitMs);
}

void GridModel::Filter()
{
    editors().stopFilterTimer();
    if (!m_filterArmed)
        return;
    m_filterArmed = false;
    if (XEditBrwCol *column = Column(m_filterColumn); column && OnFilter)
        OnFilter(*this, *column);
}

void GridModel::FilterBtnClick(int column)
{
    if (XEditBrwCol *target = Column(column); target && OnFilterBtnClick)
        OnFilterBtnClick(*this, *target);
}
