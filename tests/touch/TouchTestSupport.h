#pragma once
// Helpers of the touch tests: pointer gestures at a point and pictures for a person to look at.
#include <QPoint>
#include <QString>

class QWidget;

// Writes widget->grab() as <build folder>/<name>.png and answers the path.
QString savePicture(QWidget *widget, const QString &name);

// Shows the window and waits until it is the active window.
bool showActive(QWidget *window);

// A tap (press and release) at a point of the widget.
void tap(QWidget *widget, QPoint at);
