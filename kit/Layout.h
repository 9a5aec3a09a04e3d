#pragma once
// Placing controls the way the forms describe them: bounds in design units (scaled by the
// application's scale), alignment to a side of the parent with margins, and anchors.
//
// Aligned controls are placed in passes - top, bottom, left, right, then client - each pass
// in creation order, so top-aligned controls stack downwards and bottom-aligned ones pile
// up from the bottom. Controls without alignment keep their bounds and follow their anchors
// when the parent is resized.
#include <QMargins>
#include <QWidget>

enum Align { alNONE = 0, alLEFT = 1, alTOP = 2, alRIGHT = 3, alBOTTOM = 4, alCLIENT = 5 };
enum Anchors { akLEFT = 1, akTOP = 2, akRIGHT = 4, akBOTTOM = 8 };

// Left, top, width and height in design units.
void setBounds(QWidget *control, int left, int top, int width, int height);
// The control, placed at bounds in design units: a dialog built one control a line.
template <class Control>
Control *place(Control *control, int left, int top, int width, int height)
{
    setBounds(control, left, top, width, height);
    return control;
}
// Client size of a window or container in design units.
void setClientSize(QWidget *control, int width, int height);
// Margins in design units.
void setAlign(QWidget *control, int align, QMargins margins = {});
int alignOf(const QWidget *control);
void setAnchors(QWidget *control, int anchors);
// Places the aligned and anchored children of the container now.
void realign(QWidget *container);
