#pragma once
// The pane colour of an expression field: the window colour while it is valid, a light red
// (RGB 255, 220, 220) while it is not.
class QWidget;

void showExpressionState(QWidget *field, bool valid);
bool showsInvalid(const QWidget *field);
