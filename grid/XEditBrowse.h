#pragma once
// The editable grid's window: the model (GridModel) on a QWidget with its own frame,
// header and footer bands and two scroll bars that it places itself, under the header
// band and above the footer band. The scroll bars, the wheel and size changes are
// turned into the model's scroll codes; what the model computes (ranges, pages,
// positions, which bar shows) is put back on the bars.
//
// The rows are painted by GridRowPainter and GridCellPainter, the header and footer by
// GridHeaderPainter.
#include "forms/EditableGrid.h"
#include "grid/GridDrawing.h"
#include "grid/core/GridBands.h"
#include "grid/core/GridModel.h"

#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>

class GridEditorWidgets;
class GridInput;
class QScrollBar;
class TImageList;

class XEditBrowse : public QWidget, public GridModel, public EditableGrid
{
public:
    explicit XEditBrowse(QWidget *parent = nullptr);
    ~XEditBrowse() override;

    // Text colour of ordinary lines.
    int nClrText = 0;
    // The header items are drawn by the desktop's style; false gives the classic look.
    bool hTheme = true;
    // Owner-draw event of a line, fired before the line is painted.
    std::function<Value(XEditBrowse &, LineDrawing &)> OnDrawLine;
    // The keyboard focus is on the grid or one of its editors.
    bool focusWithin() const;
    // A form made read-only stops the grid's editing too.
    void forbidEditing() override { lCanEdit = lCanAppend = lCanInsert = lCanDelete = false; }

    // The header font; none (the grid's own font) when it equals the grid's font.
    std::unique_ptr<QFont> oFontHeader;
    void SetFontHeader(const QFont &font);
    QFont headerFont() const { return oFontHeader ? *oFontHeader : font(); }

    // Images of image columns; the grid owns the list it made itself.
    TImageList *oImageList = nullptr;
    void SetImageList(TImageList *list, bool owned = false);
    // The option button's four looks (normal, hot, pressed, disabled).
    std::unique_ptr<TImageList> oOptionBitmap;
    void SetOptionBitmap(const Value &pictures);

    // Makes the window live: the bars take the model's settings and the rows are loaded.
    void Create();
    // Design sizes at a display scale in percent (default the application's), then the
    // widget's own size.
    void Scale(int percent);
    void Scale();
    // Columns sized to their contents with the grid's font (all columns when 0).
    using GridModel::AutoFit;
    void AutoFit(int column, bool titles);

    GridBands bands() const;
    QScrollBar *verticalBar() const { return m_vBar; }
    QScrollBar *horizontalBar() const { return m_hBar; }
    // The client area (the rows) in the widget's coordinates.
    QRect clientRect() const;

    // The editors over the edited row and in the filter bar.
    GridEditorWidgets *editorWidgets() const { return m_editorWidgets.get(); }

    // --- Model hooks ------------------------------------------------------------------
    void columnAdded(XEditBrwCol &column) override;
    void columnRemoved(XEditBrwCol &column) override;
    bool windowExists() const override { return m_created; }
    void Refresh(bool all = true) override;
    void repaintFrame() override { update(); }
    void updateNow() override {}
    void scrollBarsChanged(bool redraw) override;
    void beep() override;
    void setRedraw(bool on) override { setUpdatesEnabled(on); }
    void imagesChanged() override;
    std::shared_ptr<XEditBrwCol> newColumn() override;
    bool columnAutoFits(const XEditBrwCol &column) const override;
    std::string resolvePicture(const std::string &picture) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    virtual void PaintFrame(QPainter &painter);
    virtual void PaintHeaderBand(QPainter &painter, const QRect &band, bool footer);
    virtual void PaintRows(QPainter &painter, const QRect &area);

private:
    std::unique_ptr<GridEditorWidgets> m_editorWidgets;
    GridInput *m_input = nullptr;
    QScrollBar *m_vBar = nullptr;
    QScrollBar *m_hBar = nullptr;
    bool m_created = false;
    bool m_ownsImageList = false;
    bool m_layingOut = false;

    void layoutBars();
    void syncClientSize();
    void verticalAction(int action);
    void horizontalAction(int action);
};
