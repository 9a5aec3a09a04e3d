#pragma once
// What a form needs to know of an editable grid among its controls, so that forms need not
// know the grid itself (the grid builds on forms): that a control is one, and how to stop
// its rows from being edited.

class EditableGrid
{
public:
    virtual ~EditableGrid() = default;
    // No editing, appending, inserting or deleting of rows from now on.
    virtual void forbidEditing() = 0;
};
