/*
 * Filters the grid widget's own events and turns them into calls on the grid. Key presses become
 * SysKeyDown, KeyDown or CharTyped, and left-button clicks become LButtonDown, LButtonUp or
 * LButtonDblClk at client coordinates. Focus changes refresh the grid, and may start a new row,
 * call OnNoData or save. Key, click and save calls run inside guarded. A key or release the grid
 * leaves unhandled returns false, so Qt passes the event on.
 */
#include "grid/GridInput.h"

#include "common/Ansi.h"
#include "grid/GridEditorWidgets.h"
#include "grid/GridGuard.h"
#include "grid/TBrowseEdit.h"
#include "grid/XEditBrowse.h"
#include "grid/core/GridKeyFlags.h"
#include "kit/VirtualKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The mouse flags the click events receive: left button 1, Shift 4, Ctrl 8.
int mouseFlags(const QMouseEvent *event)
{
    // buttons() holds the state after the event, so a release reports no left button while a press
    // or double click sets 1. A Shift+Ctrl press gives 1 | 4 | 8 = 13.
    int flags = (event->buttons() & Qt::LeftButton) ? 1 : 0;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= 4;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= 8;
    return flags;
}

}  // namespace

GridInput::GridInput(XEditBrowse &grid) : QObject(&grid), m_grid(grid)
{
    grid.installEventFilter(this);
}

QPoint GridInput::clientPoint(const QPointF &position) const
{
    // Widget coordinates are shifted to the client rectangle's origin: with the client at (2, 20),
    // a press at (52, 30) gives (50, 10).
    return position.toPoint() - m_grid.clientRect().topLeft();
}

bool GridInput::key(QEvent *event)
{
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int vk = vkOf(keyEvent);
    const int flags = GridKeyFlags::of(keyEvent->modifiers());
    // A Down key synthesized by the application rather than the window system is reported to the
    // editor widgets before the grid sees it.
    if (vk == Vk::Down && keyEvent->spontaneous() == false)
        m_grid.editorWidgets()->downDelivered();
    bool handled = false;
    guarded([&] {
        // Ctrl+Alt makes an ordinary key (as AltGr does), not a system key.
        if ((flags & GridKeyFlags::Alt) && !(flags & GridKeyFlags::Ctrl))
            handled = m_grid.SysKeyDown(vk, flags);
        else
            handled = m_grid.KeyDown(vk, flags);
        // The key's text counts as a typed character only when the key itself was not handled, and
        // only its first character is passed on.
        if (!handled && !keyEvent->text().isEmpty())
            handled = m_grid.CharTyped(fromQt(keyEvent->text()).front());
    });
    if (handled)
        keyEvent->accept();
    return handled;
}

void GridInput::focusIn(QEvent *event)
{
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    m_grid.Refresh(false);
    // Nothing more happens while the grid has rows or an editor is open; an empty grid either
    // posts a Down key to append a row or calls OnNoData.
    if (m_grid.nLen != 0 || m_grid.isEditing())
        return;
    // Coming back from one of its own editors (a cancelled new row) starts nothing.
    const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
    if (m_grid.lAutoAppend && fromKeyboard)
        m_grid.editorWidgets()->postDownKey();
    else if (m_grid.OnNoData)
        guarded([this] { m_grid.OnNoData(m_grid); });
}

void GridInput::focusOut()
{
    m_grid.Refresh(false);
    QWidget *next = QApplication::focusWidget();
    // A save runs only when focus goes to another widget in the same window outside the grid;
    // moving into the grid's own editors, to another window or to no widget saves nothing.
    if (next && !m_grid.isAncestorOf(next) && next->window() == m_grid.window())
        guarded([this] { m_grid.Save(false); });
}

bool GridInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_grid)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return key(event);
    case QEvent::FocusIn:
        focusIn(event);
        return false;
    case QEvent::FocusOut:
        focusOut();
        return false;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = clientPoint(mouse->position());
        guarded([&] { m_grid.LButtonDown(at.x(), at.y(), mouseFlags(mouse)); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = clientPoint(mouse->position());
        bool handled = false;
        guarded([&] { handled = m_grid.LButtonUp(at.x(), at.y(), mouseFlags(mouse)); });
        return handled;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = clientPoint(mouse->position());
        guarded([&] { m_grid.LButtonDblClk(at.x(), at.y(), mouseFlags(mouse)); });
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = clientPoint(mouse->position());
        // A move the model uses is consumed; otherwise the cursor becomes a splitter only where
        // the hit test reports a sizing edge.
        if (m_grid.MouseMove(at.x(), at.y()))
            return true;
        const GridModel::HeaderHit hit = m_grid.HeaderHitTest(at.x(), at.y());
        if (hit.sizing)
            m_grid.setCursor(Qt::SplitHCursor);
        else
            m_grid.unsetCursor();
        return false;
    }
    case QEvent::Leave:
        m_grid.MouseLeave();
        return false;
    default:
        return false;
    }
}
