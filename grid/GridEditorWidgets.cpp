/*
 * Builds and drives the grid's editor widgets behind the model's editor-host calls. A column added
 * as a TEditBrwCol gets a cell editor, or a memo editor for memo columns, plus a filter editor;
 * removing it deletes them. Calls that name a column look it up by number through the grid's
 * Column() and cast it, so columns of any other class have no editors and those calls do nothing.
 * The focus sink is remade after each column is added. A single-shot timer runs the grid's Filter,
 * and a counter tracks posted Down keys until the grid reports each one delivered.
 */
#include "grid/GridEditorWidgets.h"

#include "common/Ansi.h"
#include "grid/GridGuard.h"
#include "grid/TBrowseEdit.h"
#include "grid/TBrowseMemo.h"
#include "grid/TEditBrowse.h"

#include <QApplication>
#include <QKeyEvent>

GridEditorWidgets::GridEditorWidgets(XEditBrowse &grid) : m_grid(grid)
{
    // Single-shot, so Filter runs once per countdown, and a new start before the timeout restarts
    // the count instead of queuing a second run.
    m_filterTimer.setSingleShot(true);
    // The grid is the connection's context object, so the connection ends with the grid; Filter
    // runs inside guarded so an error it throws goes to the error handler.
    QObject::connect(&m_filterTimer, &QTimer::timeout, &grid, [this] { guarded([this] { m_grid.Filter(); }); });
    renewFocusSink();
}

GridEditorWidgets::~GridEditorWidgets()
{
    // m_sink is a QPointer: if the widget was already destroyed elsewhere it reads null, and
    // deleting null does nothing.
    delete m_sink;
}

TBrowseEdit *GridEditorWidgets::focusSink() const
{
    return m_sink;
}

void GridEditorWidgets::renewFocusSink()
{
    // Made anew after every cell editor, so that it stays last in the tab order.
    delete m_sink;
    m_sink = new TBrowseEdit(&m_grid, nullptr);
    // Tab focus only: a click never lands on the sink.
    m_sink->setFocusPolicy(Qt::TabFocus);
}

void GridEditorWidgets::columnAdded(XEditBrwCol &added)
{
    // Columns of any other class get no editors at all.
    auto *col = dynamic_cast<TEditBrwCol *>(&added);
    if (!col)
        return;
    // A memo column gets only the memo editor and no cell editor, which is why editorWidget falls
    // back to the memo.
    if (col->lMemo) {
        col->oMemo = new TBrowseMemo(&m_grid, col);
    } else {
        auto *cell = new TBrowseEdit(&m_grid, col);
        if (!col->cPicture.empty())
            cell->SetPicture(col->cPicture);
        // Right and centre alignment are set explicitly; any other alignment keeps the editor's
        // default.
        cell->setRightAligned(col->nAlignment == XEditBrwCol::taRIGHT);
        if (col->nAlignment == XEditBrwCol::taCENTER)
            cell->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        col->oEdit = cell;
    }
    col->SetReadonly(col->lReadonly);

    auto *filter = new TBrowseEdit(&m_grid, col, true);
    // Click focus keeps filter editors out of the tab order.
    filter->setFocusPolicy(Qt::ClickFocus);
    filter->setEnabled(col->lFilter);
    // The column's number is found again at each edit by scanning the columns rather than captured
    // now, so it is still right after columns before it are inserted or removed; e.g. a column now
    // third calls FilterChange(3).
    QObject::connect(filter, &QLineEdit::textEdited, &m_grid, [this, col] {
        for (int c = 1; c <= m_grid.nColumns; ++c)
            if (m_grid.Column(c) == col)
                m_grid.FilterChange(c);
    });
    col->oFilter = filter;
    renewFocusSink();
}

void GridEditorWidgets::columnRemoved(XEditBrwCol &removed)
{
    if (auto *col = dynamic_cast<TEditBrwCol *>(&removed)) {
        // Only the widgets go; the column object itself is not deleted here.
        delete col->oEdit;
        delete col->oMemo;
        delete col->oFilter;
    }
}

TEditBrwCol *GridEditorWidgets::column(int number) const
{
    return dynamic_cast<TEditBrwCol *>(m_grid.Column(number));
}

TBrowseEdit *GridEditorWidgets::cellEditor(int number) const
{
    const TEditBrwCol *col = column(number);
    return col ? col->oEdit.data() : nullptr;
}

TBrowseMemo *GridEditorWidgets::memoEditor(int number) const
{
    const TEditBrwCol *col = column(number);
    return col ? col->oMemo.data() : nullptr;
}

QWidget *GridEditorWidgets::editorWidget(int number) const
{
    if (TBrowseEdit *cell = cellEditor(number))
        return cell;
    return memoEditor(number);
}

void GridEditorWidgets::downDelivered()
{
    // Clamped at zero so a delivery with nothing counted cannot drive the count negative.
    m_downsPosted = std::max(0, m_downsPosted - 1);
}

bool GridEditorWidgets::hasEditor(int number) const
{
    return editorWidget(number) != nullptr;
}

Value GridEditorWidgets::editorValue(int number) const
{
    // The memo editor is tried first here, while setEditorValue tries the cell editor first; a
    // column has no editor gives an empty Value.
    if (const TBrowseMemo *memo = memoEditor(number))
        return memo->xValue();
    const TBrowseEdit *cell = cellEditor(number);
    return cell ? cell->xValue() : Value();
}

void GridEditorWidgets::setEditorValue(int number, const Value &value)
{
    if (TBrowseEdit *cell = cellEditor(number))
        cell->SetValue(value);
    else if (TBrowseMemo *memo = memoEditor(number))
        memo->SetValue(value);
}

void GridEditorWidgets::prepareEditor(int number)
{
    TBrowseEdit *cell = cellEditor(number);
    const TEditBrwCol *col = column(number);
    // The picture is set again only when the column's picture differs from the editor's, e.g.
    // after the column's picture was changed.
    if (cell && col && cell->cPicture() != col->cPicture)
        cell->SetPicture(col->cPicture);
}

int GridEditorWidgets::memoEditorHeight(int number) const
{
    const TBrowseMemo *memo = memoEditor(number);
    // Zero for columns without a memo editor and for memos of one line or fewer.
    if (!memo || memo->oColumn->nMemoLines <= 1)
        return 0;
    return memo->memoHeight();
}

QRect GridEditorWidgets::onWidget(const GridRect &bounds) const
{
    // Bounds are relative to the client rectangle and are shifted by its top-left; e.g. client at
    // (0,20) and bounds at (5,10) place the widget at (5,30).
    const QPoint origin = m_grid.clientRect().topLeft();
    return QRect(origin.x() + bounds.left, origin.y() + bounds.top, bounds.width(), bounds.height());
}

void GridEditorWidgets::moveEditor(int number, const GridRect &bounds)
{
    if (QWidget *editor = editorWidget(number))
        editor->setGeometry(onWidget(bounds));
}

void GridEditorWidgets::showEditor(int number, bool enabled, bool focus)
{
    QWidget *cell = editorWidget(number);
    if (!cell)
        return;
    // A disabled editor is still shown; raise puts it above its sibling widgets.
    cell->setEnabled(enabled);
    cell->show();
    cell->raise();
    if (focus)
        cell->setFocus(Qt::OtherFocusReason);
}

void GridEditorWidgets::hideEditors()
{
    // Read before hiding, because hiding the focused editor moves focus away; afterwards focus
    // goes back to the grid itself.
    const bool hadFocus = m_grid.isAncestorOf(QApplication::focusWidget());
    for (int c = 1; c <= m_grid.nColumns; ++c)
        if (QWidget *editor = editorWidget(c))
            editor->hide();
    if (m_sink)
        m_sink->hide();
    if (hadFocus)
        m_grid.setFocus(Qt::OtherFocusReason);
}

void GridEditorWidgets::showFocusSink()
{
    if (!m_sink)
        return;
    // Placed at negative coordinates so it is shown, and so can take focus, without being seen.
    m_sink->setGeometry(-40, -40, 20, 20);
    m_sink->show();
}

void GridEditorWidgets::placeFilterEditor(int number, const GridRect &bounds)
{
    const TEditBrwCol *col = column(number);
    if (!col || !col->oFilter)
        return;
    col->oFilter->setGeometry(onWidget(bounds));
    // Shown whenever lEditable is nil; otherwise only for a column that is visible and editable.
    const bool shown = col->lEditable.isNil() || (col->lVisible && col->isEditable());
    col->oFilter->setVisible(shown);
}

void GridEditorWidgets::hideFilterEditors()
{
    for (int c = 1; c <= m_grid.nColumns; ++c)
        if (const TEditBrwCol *col = column(c); col && col->oFilter)
            col->oFilter->hide();
}

void GridEditorWidgets::clearFilterValues()
{
    for (int c = 1; c <= m_grid.nColumns; ++c)
        if (const TEditBrwCol *col = column(c); col && col->oFilter)
            col->oFilter->SetValue(Value(std::string()));
}

void GridEditorWidgets::startFilterTimer(int milliseconds)
{
    m_filterTimer.start(milliseconds);
}

void GridEditorWidgets::stopFilterTimer()
{
    m_filterTimer.stop();
}

int GridEditorWidgets::textHeight() const
{
    return QFontMetrics(m_grid.font()).boundingRect(QStringLiteral("X")).height();
}

int GridEditorWidgets::textWidth(const std::string &text) const
{
    return QFontMetrics(m_grid.font()).horizontalAdvance(toQt(text));
}

void GridEditorWidgets::postDownKey()
{
    // Counted before posting, so downKeyWaiting reports true until downDelivered takes the count
    // back down.
    ++m_downsPosted;
    QCoreApplication::postEvent(&m_grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
}

void GridEditorWidgets::activateGrid()
{
    // Acts only when focus sits on a child of the grid, such as an editor, not on the grid or
    // outside it.
    if (!m_grid.hasFocus() && m_grid.isAncestorOf(QApplication::focusWidget()))
        m_grid.setFocus(Qt::OtherFocusReason);
}

bool GridEditorWidgets::takeFocus()
{
    // Returns false and leaves focus alone when the grid cannot take it.
    if (m_grid.focusPolicy() == Qt::NoFocus || !m_grid.isEnabled())
        return false;
    m_grid.setFocus(Qt::MouseFocusReason);
    return true;
}

bool GridEditorWidgets::gridHasFocus() const
{
    return m_grid.hasFocus();
}

void GridEditorWidgets::setMouseCapture(bool on)
{
    // A pressed button keeps the mouse on the grid already; nothing more to take.
    (void)on;
}
