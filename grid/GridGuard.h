#pragma once
// Runs a step of the grid from a window event: an error it throws (a form's OnSave that
// fails, a table that refuses the row) goes to the program's error handler instead of
// unwinding through the event loop. The step itself leaves the row as it was.
#include <functional>

void guarded(const std::function<void()> &step);
