#pragma once
// The editors of a grid window: each column's cell editor and filter editor (made when
// the column is added, ended with it) and the focus sink, driven by the edit cycle of
// the model through its editor-host interface; also the filter bar's timer and the
// posted Down arrow of the automatic advance.
#include "grid/core/GridEditorHost.h"

#include <QPointer>
#include <QTimer>

class QWidget;
class TBrowseEdit;
class TBrowseMemo;
class TEditBrwCol;
class XEditBrowse;
class XEditBrwCol;

class GridEditorWidgets : public GridEditorHost
{
public:
    explicit GridEditorWidgets(XEditBrowse &grid);
    ~GridEditorWidgets() override;

    void columnAdded(XEditBrwCol &column);
    void columnRemoved(XEditBrwCol &column);
    TBrowseEdit *focusSink() const;
    // A posted Down arrow reached the grid.
    void downDelivered();

    bool hasEditor(int column) const override;
    Value editorValue(int column) const override;
    void setEditorValue(int column, const Value &value) override;
    void prepareEditor(int column) override;
    int memoEditorHeight(int column) const override;
    void moveEditor(int column, const GridRect &bounds) override;
    void showEditor(int column, bool enabled, bool focus) override;
    void hideEditors() override;
    void showFocusSink() override;
    void placeFilterEditor(int column, const GridRect &bounds) override;
    void hideFilterEditors() override;
    void clearFilterValues() override;
    void startFilterTimer(int milliseconds) override;
    void stopFilterTimer() override;
    int textHeight() const override;
    int textWidth(const std::string &text) const override;
    void postDownKey() override;
    bool downKeyWaiting() const override { return m_downsPosted > 0; }
    void activateGrid() override;
    bool takeFocus() override;
    bool gridHasFocus() const override;
    void setMouseCapture(bool on) override;

private:
    TEditBrwCol *column(int number) const;
    TBrowseEdit *cellEditor(int number) const;
    TBrowseMemo *memoEditor(int number) const;
    QWidget *editorWidget(int number) const;
    QRect onWidget(const GridRect &bounds) const;
    void renewFocusSink();

    XEditBrowse &m_grid;
    QPointer<TBrowseEdit> m_sink;
    QTimer m_filterTimer;
    int m_downsPosted = 0;
};
