/*
 * Runs the grid's cell and filter editor. SetEditMode decides whether the button shows, and
 * layoutButton places it and sets the text margins. The button, F2 and F4 lead through Click or
 * ShowDropList to the drop-down, the grid's filter or OnBtnClick. Items come from aItems as texts
 * and from aItemsBound as stored values, and the keyboard can walk or search them when the editor
 * is read-only. Focus events tell the grid when editing enters a cell, let the focus sink commit
 * the row, and on leaving either apply the filter or report the cell as left.
 */
#include "grid/TBrowseEdit.h"

#include "common/Ansi.h"
#include "grid/EditorFocus.h"
#include "grid/GridGlyphs.h"
#include "grid/GridGuard.h"
#include "grid/TDropCalendar.h"
#include "grid/TDropList.h"
#include "grid/XEditBrowse.h"
#include "grid/core/GridKeyFlags.h"
#include "grid/core/ListSearch.h"
#include "grid/core/TimeHelp.h"
#include "kit/VirtualKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>

TBrowseEdit::TBrowseEdit(XEditBrowse *grid, XEditBrwCol *column, bool filter)
    : TEditBtn(grid), oGrid(grid), oColumn(column), lFilter(filter)
{
    setFrame(false);
    hide();
    // The button and F2 both go through Click, so they act alike.
    OnButtonClick = [this](TEditBtn *) { Click(); };
    SetEditMode(emPLAIN);
}

QToolButton *TBrowseEdit::button() const
{
    return findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void TBrowseEdit::SetEditMode(int mode)
{
    nEditMode = mode;
    // Filter editors and modes 1 to 3 get a button. A width already set is kept, 14 is used
    // otherwise, and it is 0 with no button.
    const bool withButton = lFilter || (mode >= emELLIPSIS && mode <= emCALENDAR);
    if (withButton && nBtnWidth == 0)
        nBtnWidth = 14;
    if (!withButton)
        nBtnWidth = 0;
    if (QToolButton *b = button()) {
        b->setVisible(withButton);
        // The ellipsis text shows only on a non-filter ellipsis button; the others show an arrow
        // or the icon.
        b->setText(mode == emELLIPSIS && !lFilter ? QStringLiteral("\u00B7\u00B7\u00B7") : QString());
        if (lFilter) {
            // The funnel, flat until the pointer is over it.
            b->setIcon(QIcon(QPixmap::fromImage(GlyphFilter())));
            b->setAutoRaise(true);
            b->setArrowType(Qt::NoArrow);
        } else {
            b->setArrowType(mode == emLIST || mode == emCALENDAR ? Qt::DownArrow : Qt::NoArrow);
        }
    }
    layoutButton();
}

void TBrowseEdit::layoutButton()
{
    const bool right = oColumn && oColumn->nAlignment == XEditBrwCol::taRIGHT;
    if (QToolButton *b = button(); b && nBtnWidth > 0) {
        // The button fills the right edge inside a 1-pixel inset at top and bottom. The right
        // margin reserves its width, plus 2 for right-aligned columns.
        b->setGeometry(width() - nBtnWidth, 1, nBtnWidth, std::max(1, height() - 2));
        setTextMargins(2, 0, nBtnWidth + (right ? 2 : 0), 0);
    } else {
        setTextMargins(2, 0, lFilter ? 16 : (right ? 4 : 1), 0);
    }
}

void TBrowseEdit::resizeEvent(QResizeEvent *event)
{
    TEditBtn::resizeEvent(event);
    layoutButton();
}

int TBrowseEdit::columnNumber() const
{
    if (!oColumn || !oGrid)
        return 0;
    // Returns the 1-based column holding this editor, or 0 when none does.
    for (int c = 1; c <= oGrid->nColumns; ++c)
        if (oGrid->Column(c) == oColumn)
            return c;
    return 0;
}

std::vector<std::string> TBrowseEdit::itemTexts() const
{
    std::vector<std::string> texts;
    if (!aItems.isList())
        return texts;
    for (size_t i = 0; i < aItems.size(); ++i) {
        const Value item = aItems.at(i);
        // An item that is a list shows its first element; non-text values show through toString.
        const Value shown = item.isList() ? item.at(0) : item;
        texts.push_back(shown.isText() ? shown.text() : shown.toString());
    }
    return texts;
}

Value TBrowseEdit::itemValue(int item) const
{
    // When bound values exist, the item picks from them; otherwise the item's own text is used.
    // Out of range gives nil.
    if (aItemsBound.isList() && aItemsBound.size() > 0)
        return item >= 1 && size_t(item) <= aItemsBound.size() ? aItemsBound.at(size_t(item - 1)) : Value();
    const std::vector<std::string> texts = itemTexts();
    return item >= 1 && size_t(item) <= texts.size() ? Value(texts[size_t(item - 1)]) : Value();
}

int TBrowseEdit::itemOfValue() const
{
    const Value current = xValue();
    const std::string text = current.isText() ? current.text() : current.toString();
    // Values compare by their text form, and the first match wins.
    if (aItemsBound.isList() && aItemsBound.size() > 0) {
        for (size_t i = 0; i < aItemsBound.size(); ++i) {
            const Value bound = aItemsBound.at(i);
            if ((bound.isText() ? bound.text() : bound.toString()) == text)
                return int(i) + 1;
        }
        return 0;
    }
    const std::vector<std::string> texts = itemTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return int(i) + 1;
    return 0;
}

void TBrowseEdit::ChooseItem(int item)
{
    // nListIndex records any item, but only a positive one sets the value and fires OnSelectItem.
    nListIndex = item;
    if (item < 1)
        return;
    SetValue(itemValue(item));
    if (OnSelectItem)
        OnSelectItem(this, item);
}

void TBrowseEdit::Click()
{
    if (nEditMode == emLIST || nEditMode == emCALENDAR) {
        ShowDropList();
        return;
    }
    if (lFilter) {
        if (oGrid)
            oGrid->FilterBtnClick(columnNumber());
        return;
    }
    if (OnBtnClick)
        OnBtnClick(this);
}

void TBrowseEdit::ShowDropList()
{
    // A second press closes an open drop-down. Calendars are for mode 3; a list opens only when
    // there are items, in any mode reached through F4.
    if (lDropped && oDrop) {
        oDrop->close();
        return;
    }
    if (nEditMode == emCALENDAR)
        oDrop = new TDropCalendar(this);
    else if (!itemTexts().empty())
        oDrop = new TDropList(this);
}

void TBrowseEdit::SeekOnList(char typed)
{
    const std::vector<std::string> texts = itemTexts();
    // The typed character extends cIncSeek. With no match the editor beeps and keeps the old
    // prefix. With a match, the matched prefix is selected so further typing keeps extending it.
    const std::string prefix = cIncSeek + std::string(1, typed);
    const int found = seekOnList(texts, prefix);
    if (found == 0) {
        QApplication::beep();
        return;
    }
    cIncSeek = prefix;
    ChooseItem(found);
    setSelection(0, int(cIncSeek.size()));
}

void TBrowseEdit::postTab()
{
    // Posting a Tab lets Enter move on through the normal Tab handling once this key is done.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

bool TBrowseEdit::WMKeyDown(int vk, Qt::KeyboardModifiers modifiers)
{
    if (oGrid && !lFilter) {
        // A non-nil answer from the grid's EditKeyDown ends the handling here; filter editors skip
        // the grid.
        if (!oGrid->EditKeyDown(columnNumber(), vk, GridKeyFlags::of(modifiers)).isNil())
            return false;
    }
    const bool tabStop = focusPolicy() & Qt::TabFocus;
    const bool readOnlyList = isReadOnly() && !itemTexts().empty();
    switch (vk) {
    case Vk::Escape:
        // Escape cancels the row only for editors in the tab order.
        if (tabStop && oGrid)
            guarded([this] { oGrid->Save(false); });
        return false;
    case Vk::F4:
        if (lFilter && oGrid)
            oGrid->FilterBtnClick(columnNumber());
        else
            ShowDropList();
        return false;
    case Vk::F2:
        if (tabStop || lFilter)
            Click();
        return false;
    case Vk::F3:
        return TEditBtn::WMKeyDown(vk, modifiers);
    case Vk::Up:
    case Vk::Down:
        // An editor outside the tab order hands the focus back to the grid.
        if (!tabStop) {
            if (oGrid)
                oGrid->setFocus(Qt::OtherFocusReason);
            return false;
        }
        cIncSeek.clear();
        if (readOnlyList) {
            const int count = int(itemTexts().size());
            const int current = std::max(itemOfValue(), 1);
            // Steps one item, clamped to the first and last. With no current item the walk counts
            // from item 1, so Down selects item 2.
            const int next = std::clamp(current + (vk == Vk::Up ? -1 : 1), 1, count);
            ChooseItem(next);
        }
        return false;
    case Vk::Return:
        // Enter on a read-only bound list stores the bound value of nListIndex, at least item 1,
        // before moving on.
        if (readOnlyList && aItemsBound.isList() && aItemsBound.size() > 0)
            SetValue(itemValue(std::max(nListIndex, 1)));
        postTab();
        return false;
    default:
        break;
    }
    const bool letterOrDigit = (vk >= Vk::Digit0 && vk <= Vk::Digit0 + 9) || (vk >= Vk::A && vk <= Vk::Z);
    // Plain letters and digits on a read-only list jump by initial in list mode; other modes use
    // the incremental search.
    if (readOnlyList && letterOrDigit && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        const char typed = char(vk);
        if (nEditMode == emLIST) {
            if (const int next = nextByInitial(itemTexts(), itemOfValue(), typed))
                ChooseItem(next);
        } else {
            SeekOnList(typed);
        }
        return false;
    }
    return TEditBtn::WMKeyDown(vk, modifiers);
}

bool TBrowseEdit::WMChar(char ch)
{
    if (nEditMode == emTIME) {
        const std::string typed = fromQt(text().left(cursorPosition()));
        // timeHelp gets the text before the caret, the picture unless it is free, and the key. A
        // refusal beeps. Otherwise the whole text is replaced and the caret placed where the help
        // says.
        if (const auto help = timeHelp(typed, pictureMask().isFree() ? std::string() : cPicture(), ch)) {
            if (help->refused) {
                QApplication::beep();
                return false;
            }
            selectAll();
            insert(toQt(help->text));  // one undoable step
            setCursorPosition(help->caret);
            setModified(true);
            return false;
        }
    }
    return TEditBtn::WMChar(ch);
}

void TBrowseEdit::focusInEvent(QFocusEvent *event)
{
    // The focus sink commits the row the moment it gets the focus, and is never entered.
    if (isFocusSink()) {
        if (oGrid)
            guarded([this] { oGrid->Save(true); });
        return;
    }
    setSelectOnEntry(lAutoSelect);
    // The grid is told which column was entered only while it is editing.
    if (oGrid && !lFilter && oGrid->isEditing())
        guarded([this] { oGrid->EditorFocused(columnNumber()); });
    TEditBtn::focusInEvent(event);
}

void TBrowseEdit::focusOutEvent(QFocusEvent *event)
{
    TEditBtn::focusOutEvent(event);
    // Nothing happens for the sink or while the focus stays. A filter editor applies the filter; a
    // cell editor reports that it was left.
    if (isFocusSink() || hasFocus() || !oGrid)
        return;
    cIncSeek.clear();
    if (lFilter) {
        oGrid->Filter();
        return;
    }
    cellEditorLeft(*oGrid, this);
}
