// The grid's own keys: row and column moves, editing, inserting, deleting and the tree.
// A key that is not handled here goes on to the form's own key handling.
#include "grid/core/GridKeyFlags.h"
#include "grid/core/GridModel.h"

namespace {

enum Key : int {
    kEnter = 13, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
    kDown = 40, kInsert = 45, kDelete = 46, kPadPlus = 107, kPadMinus = 109
};

}  // namespace

bool GridModel::KeyDown(int key, int flags)
{
    // A non-nil answer from the preview handler takes the key, and the grid does nothing with it.
    if (lKeyDownPreview && OnKeyDown) {
        const Value answer = OnKeyDown(key, flags);
        if (!answer.isNil())
            return true;
    }
    const bool ctrl = flags & GridKeyFlags::Ctrl;
    const bool shift = flags & GridKeyFlags::Shift;
    switch (key) {
    // Ctrl with Left or Right returns false, so the key goes on to the form.
    case kLeft:
        if (ctrl)
            return false;
        GoLeft();
        return true;
    case kRight:
        if (ctrl)
            return false;
        GoRight();
        return true;
    case kUp:
        // Ctrl scrolls the view one line without moving the current row.
        if (ctrl)
            VScroll(ScrollCode::LineUp);
        else
            GoUp();
        return true;
    case kDown:
        if (ctrl)
            VScroll(ScrollCode::LineDown);
        else
            GoDown();
        return true;
    case kPageUp:
        GoPageUp();
        return true;
    case kPageDown:
        GoPageDown();
        return true;
    case kHome:
        GoTop();
        return true;
    case kEnd:
        GoBottom();
        return true;
    case kEnter:
        // Enter starts an edit only when editing is allowed; otherwise it is passed on.
        if (!lCanEdit)
            return false;
        Edit();
        return true;
    case kInsert:
        // Insert with Ctrl or Shift held is left to the form.
        if (ctrl || shift || !lCanInsert)
            return false;
        Insert();
        return true;
    case kDelete:
        if (!lCanDelete)
            return false;
        Delete();
        return true;
    // The keypad plus and minus expand or collapse only in tree view.
    case kPadPlus:
        if (!lTreeView)
            return false;
        ExpandRow();
        return true;
    case kPadMinus:
        if (!lTreeView)
            return false;
        CollapseRow();
        return true;
    default:
        return false;
    }
}

bool GridModel::SysKeyDown(int key, int flags)
{
    // Only Alt with keypad plus or minus in tree view is taken here, expanding or collapsing every
    // node.
    if (!(flags & GridKeyFlags::Alt) || !lTreeView)
        return false;
    if (key == kPadPlus) {
        ExpandAll();
        return true;
    }
    if (key == kPadMinus) {
        CollapseAll();
        return true;
    }
    return false;
}

bool GridModel::CharTyped(char ch)
{
    // The carriage return character is claimed only while editing is allowed, matching the Enter
    // key that KeyDown turns into Edit.
    return ch == '\r' && lCanEdit;
}
