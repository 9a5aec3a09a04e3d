#pragma once
// The grid's cell and filter editor: a button edit whose button, by mode, runs the
// column's own action (an ellipsis), opens a drop-down list or a drop-down calendar;
// mode 4 helps typing times. Keys go first to the grid's OnEditKeyDown; Esc cancels the
// row, Enter moves on like Tab, F4 opens the drop-down, Up and Down walk a read-only list.
// The grid's focus sink is an editor too: placed off screen after every cell editor in
// the tab order, it commits the row when the focus reaches it.
#include "forms/TEditBtn.h"

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class XEditBrowse;
class XEditBrwCol;
class QToolButton;

class TBrowseEdit : public TEditBtn
{
public:
    static constexpr int emPLAIN = 0, emELLIPSIS = 1, emLIST = 2, emCALENDAR = 3, emTIME = 4;

    // column null: the grid's focus sink.
    TBrowseEdit(XEditBrowse *grid, XEditBrwCol *column, bool filter = false);

    XEditBrowse *oGrid;
    XEditBrwCol *oColumn;
    const bool lFilter;

    int nEditMode = emPLAIN;
    void SetEditMode(int mode);
    Value aItems;        // texts, or rows whose first elements are the texts
    Value aItemsBound;   // values stored for the items; empty: the items themselves
    bool lAutoSelect = true;
    bool lDropped = false;
    QPointer<QWidget> oDrop;
    int nListIndex = 1;
    std::string cIncSeek;
    int nBtnWidth = 0;

    std::function<void(TBrowseEdit *, int item)> OnSelectItem;
    // The ellipsis button of mode 1 (or F2).
    std::function<void(TBrowseEdit *)> OnBtnClick;

    bool isFocusSink() const { return oColumn == nullptr && !lFilter; }
    // The texts of the items and the value stored for an item (1-based).
    std::vector<std::string> itemTexts() const;
    Value itemValue(int item) const;
    // The item whose value (or text) the editor holds; 0 when none.
    int itemOfValue() const;
    // The column number of this editor in its grid; 0 for the focus sink.
    int columnNumber() const;

    void Click();
    void ShowDropList();
    void SeekOnList(char typed);
    void ChooseItem(int item);

protected:
    bool WMKeyDown(int vk, Qt::KeyboardModifiers modifiers) override;
    bool WMChar(char ch) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *button() const;
    void layoutButton();
    void postTab();
};
