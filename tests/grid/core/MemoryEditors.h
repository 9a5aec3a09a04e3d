/*
 * Implements the editor host by storing the effect of each call in public fields, so a test can
 * drive a GridModel and then read back values, placements, focus, filter clears and the timer.
 * Editor values live in a map keyed by column. Text metrics are fixed at 13 pixels high and 7
 * pixels per character. Posted Down keys are only counted until deliverDowns replays them into a
 * grid.
 */
#pragma once
// Editors of a grid kept as plain values: what the edit cycle shows, moves, focuses,
// posts and times is recorded, so the cycle is followed without widgets.
#include "grid/core/GridEditorHost.h"
#include "grid/core/GridModel.h"

#include <map>
#include <set>

class MemoryEditors : public GridEditorHost
{
public:
    // columns is the highest column that has an editor; hasEditor accepts 1 through columns and
    // refuses 0.
    explicit MemoryEditors(int columns) : m_columns(columns) {}

    bool hasEditor(int column) const override { return column >= 1 && column <= m_columns; }
    Value editorValue(int column) const override
    {
        const auto found = values.find(column);
        // A lookup by find, so reading a column that was never set returns a default Value and
        // adds no entry.
        return found == values.end() ? Value() : found->second;
    }
    void setEditorValue(int column, const Value &value) override { values[column] = value; }
    void prepareEditor(int) override {}
    int memoEditorHeight(int) const override { return memoHeight; }
    void moveEditor(int column, const GridRect &bounds) override { placed[column] = bounds; }
    void showEditor(int column, bool enabled, bool focus) override
    {
        // Showing is recorded in sets, so repeating the call is harmless; focused changes only
        // when focus is asked for, otherwise the earlier column stays.
        shown.insert(column);
        if (!enabled)
            disabled.insert(column);
        if (focus)
            focused = column;
    }
    void hideEditors() override
    {
        // Resets everything the show calls record, including the focus sink, while values and
        // placements are kept.
        shown.clear();
        disabled.clear();
        focused = 0;
        sinkShown = false;
    }
    void showFocusSink() override { sinkShown = true; }
    void placeFilterEditor(int column, const GridRect &bounds) override { filterPlaced[column] = bounds; }
    void hideFilterEditors() override { filterPlaced.clear(); }
    void clearFilterValues() override { ++filterClears; }
    void startFilterTimer(int milliseconds) override { timerMs = milliseconds; }
    void stopFilterTimer() override { timerMs = 0; }
    int textHeight() const override { return 13; }
    // Widths count bytes, so a UTF-8 "Código" (7 bytes) measures 7 × 7 = 49 pixels.
    int textWidth(const std::string &text) const override { return 7 * int(text.size()); }
    void postDownKey() override { ++downsPosted; }
    bool downKeyWaiting() const override { return downWaiting; }
    void activateGrid() override {}
    bool takeFocus() override { return true; }
    bool gridHasFocus() const override { return hasFocus; }
    void setMouseCapture(bool on) override { captured = on; }

    // Delivers the posted Down arrows to the grid, as the event loop would.
    void deliverDowns(GridModel &grid)
    {
        // The count drops before each KeyDown, so a Down posted while one is being handled is
        // delivered by this same loop.
        while (downsPosted > 0) {
            --downsPosted;
            grid.KeyDown(40, 0);
        }
    }

    std::map<int, Value> values;
    std::map<int, GridRect> placed;
    std::map<int, GridRect> filterPlaced;
    std::set<int> shown, disabled;
    int focused = 0;
    bool sinkShown = false;
    int memoHeight = 80;
    int filterClears = 0;
    int timerMs = 0;
    int downsPosted = 0;
    // Only the test sets this; postDownKey counts in downsPosted and leaves it alone.
    bool downWaiting = false;
    bool hasFocus = true;
    bool captured = false;

private:
    int m_columns;
};
