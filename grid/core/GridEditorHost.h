#pragma once
// What the edit cycle of the grid needs from the editors that the window puts over the
// edited row: the cell editor of each column, the filter editor of each column, the
// focus sink that follows every cell editor in the tab order, the posted Down arrow of
// the automatic advance and the filter bar's timer. The model drives them through this
// interface only, so the cycle runs without widgets; the window implements it on its
// editors and tests implement it on plain values.
#include "common/Value.h"
#include "grid/core/GridGeometry.h"

#include <string>

class GridEditorHost
{
public:
    virtual ~GridEditorHost() = default;

    // Cell editors (columns are 1-based).
    virtual bool hasEditor(int column) const = 0;
    virtual Value editorValue(int column) const = 0;
    virtual void setEditorValue(int column, const Value &value) = 0;
    // The editor takes its column's picture (before its value is shown again).
    virtual void prepareEditor(int column) = 0;
    // Height of a memo editor of its own (its lines); 0 for a one-line editor.
    virtual int memoEditorHeight(int column) const = 0;
    virtual void moveEditor(int column, const GridRect &bounds) = 0;
    // Shown, enabled or shown disabled; the focus when asked.
    virtual void showEditor(int column, bool enabled, bool focus) = 0;
    // Every cell editor and the focus sink hidden.
    virtual void hideEditors() = 0;
    virtual void showFocusSink() = 0;

    // Filter editors.
    virtual void placeFilterEditor(int column, const GridRect &bounds) = 0;
    virtual void hideFilterEditors() = 0;
    virtual void clearFilterValues() = 0;
    virtual void startFilterTimer(int milliseconds) = 0;
    virtual void stopFilterTimer() = 0;

    // Text height of "X" in the grid's font, for editors centred or at the bottom, and
    // the width of a text in it (fitting a column to its contents).
    virtual int textHeight() const = 0;
    virtual int textWidth(const std::string &text) const = 0;
    // A Down-arrow key for the grid after the current message; whether one waits already.
    virtual void postDownKey() = 0;
    virtual bool downKeyWaiting() const = 0;
    // The grid becomes its form's active control.
    virtual void activateGrid() = 0;
    // The grid takes the focus (false when it cannot); whether it has it; mouse capture.
    virtual bool takeFocus() = 0;
    virtual bool gridHasFocus() const = 0;
    virtual void setMouseCapture(bool on) = 0;
};
