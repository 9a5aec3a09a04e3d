#pragma once
// A grid model with a pretend window: it counts repaints and beeps and records the
// scroll-bar updates, so the model's steps can be followed without a display.
#include "grid/core/GridModel.h"

#include <string>

class TestGrid : public GridModel
{
public:
    TestGrid(int clientWidth = 300, int clientHeight = 180)
    {
        nClientWidth = clientWidth;
        nClientHeight = clientHeight;
    }

    bool windowExists() const override { return true; }
    void Refresh(bool all) override { ++(all ? fullRepaints : rowRepaints); }
    void beep() override { ++beeps; }
    void scrollBarsChanged(bool) override { ++barUpdates; }
    void Edit() override { ++edits; }

    int fullRepaints = 0, rowRepaints = 0, beeps = 0, barUpdates = 0, edits = 0;
};

inline Value textRow(int level, const std::string &name)
{
    return Value(std::string(1, char(level)) + name);
}

inline Value dataRow(const std::string &name)
{
    return Value(List{Value(name)});
}

inline std::shared_ptr<List> rowsOf(std::initializer_list<Value> rows)
{
    return std::make_shared<List>(rows);
}
