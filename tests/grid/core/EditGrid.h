/*
 * Sets up a 300×180 grid of three columns over three plain-value editors, with rows ["C1", "fila
 * 1", 1] and so on, where new rows default the quantity to 1. record() replaces every editing
 * handler with one that appends "Name(n)" to events, or just the name when n is negative. Each
 * handler returns a preset answer, or nil, and beeps are counted instead of sounded.
 */
#pragma once
// An array grid of three columns (code, name, quantity) over plain-value editors, with
// every editing event written down in order.
#include "MemoryEditors.h"
#include "common/Ansi.h"
#include "grid/core/GridModel.h"

#include <string>
#include <vector>

class EditGrid : public GridModel
{
public:
    explicit EditGrid(int rows = 3) : editors(3)
    {
        nClientWidth = 300;
        nClientHeight = 180;
        SetEditorHost(&editors);
        AddCol(Value(1), {}, Value(utf8ToAnsi("Código")), 60);
        AddCol(Value(2), {}, Value("Nombre"), 100);
        AddCol(Value(3), {}, Value("Cantidad"), 60);
        aColumns[2]->uDefaultValue = Value(1);
        auto data = std::make_shared<List>();
        for (int i = 1; i <= rows; ++i)
            data->emplace_back(List{Value("C" + std::to_string(i)), Value("fila " + std::to_string(i)), Value(i)});
        SetData(data);
        record();
    }

    bool windowExists() const override { return true; }
    void beep() override { ++beeps; }

    // Every editing event goes into the log as "Name(argument)"; answers come from the
    // tables below (none when absent).
    void record()
    {
        OnEdit = [this](GridModel &, int n) { return log("Edit", n, editAnswer); };
        OnEditing = [this](GridModel &, int n) { return log("Editing", n, {}); };
        // When saveAppends is set, a save of a row that is not new also appends a row to aData
        // from inside the handler.
        OnSave = [this](GridModel &grid, int n) {
            if (saveAppends && n != newNone)
                grid.aData->emplace_back(List{Value("H"), Value("del manejador"), Value(0)});
            return log("Save", n, saveAnswer);
        };
        OnSaved = [this](GridModel &, int n) { return log("Saved", n, {}); };
        OnEditEnd = [this](GridModel &) { return log("EditEnd", -1, {}); };
        OnAppend = [this](GridModel &) { return log("Append", -1, {}); };
        OnNoData = [this](GridModel &) { return log("NoData", -1, {}); };
    }

    Value log(const std::string &name, int argument, const Value &answer)
    {
        events.push_back(argument < 0 ? name : name + "(" + std::to_string(argument) + ")");
        return answer;
    }

    // Row and cell are both 1-based. Text values come back as they are; others go through
    // toString.
    std::string cell(long row, int cell) const
    {
        const Value value = RowAt(DataIndex(row)).at(size_t(cell - 1));
        return value.isText() ? value.text() : value.toString();
    }

    MemoryEditors editors;
    std::vector<std::string> events;
    Value editAnswer, saveAnswer;
    bool saveAppends = false;
    int beeps = 0;
};
