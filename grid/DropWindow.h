#pragma once
// What the two drop-down windows of a cell editor share: the popup window itself and its
// place under the editor, kept on the monitor that holds the editor.
#include <QRect>

class QWidget;

// A borderless popup with a black background (showing as a 1-pixel frame round its content).
void makeDropWindow(QWidget *window);
// The window's screen rectangle: its top-left at corner (editor coordinates), kept on the
// editor's monitor; lifted by liftWhenLow when it would reach past the monitor's bottom.
QRect placeDropWindow(const QWidget *editor, QPoint corner, QSize size, int liftWhenLow);
