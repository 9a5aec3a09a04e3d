#pragma once
// The open touch forms in the order they were shown. Without a window manager nothing keeps
// a form above the window that opened it: whenever a touch form is shown or closed, every
// open one is raised again in that order (backdrop, form, then the windows it owns, such as
// a docked keyboard), so the newest stays on top with its backdrop over everything older,
// and the newest that takes the activation gets it. A form kept on top (a notice that stays
// until a person answers it) stays above every form that is not, whenever that was shown.
#include <vector>

class QWidget;

namespace TouchStack {

// A form that is shown; one already in the stack moves to the top of its layer (the forms
// kept on top, or the others below them).
void push(QWidget *form, QWidget *backdrop, bool activates, bool keptOnTop = false);
// A form that closed or is going away: the others are raised again in order. A form not
// on the stack changes nothing.
void remove(QWidget *form);
// Raises every open form in order and activates the top one that takes the activation.
void restack();
// The open forms, oldest first.
std::vector<QWidget *> forms();
// Whether a form kept on top is open: a form shown now goes under it without the keyboard.
bool keptOnTopOpen();
// The form on top, or nullptr.
QWidget *top();

} // namespace TouchStack
