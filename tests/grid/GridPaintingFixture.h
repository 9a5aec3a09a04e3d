#pragma once
// A grid in a window on the offscreen platform, with a second control to take the focus
// away, and the helpers the painting tests probe pixels with.
#include "grid/TEditBrowse.h"

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <memory>

class PaintedGrid
{
public:
    explicit PaintedGrid(int width = 360, int height = 240);

    QWidget window;
    TEditBrowse *grid;
    QLineEdit *other;

    // Shows the window, active, with the focus on the grid or on the other control.
    bool show(bool focusOnGrid = true);
    QImage image() const { return grid->grab().toImage(); }
    // The client area (the rows) in the grid's coordinates.
    QRect client() const { return grid->clientRect(); }
};

// Rows {n, "Artículo n", n * 1.25} and three columns 50, 60 and 70 pixels wide.
std::shared_ptr<List> sampleRows(int count);
void addSampleColumns(XEditBrowse &grid);

bool isDark(const QColor &colour);
// The smallest rectangle holding the dark pixels of an area; empty when there are none.
QRect inkBox(const QImage &image, const QRect &area);
// Runs of rows holding dark pixels in an area (lines of text).
int inkLines(const QImage &image, const QRect &area);
bool near(const QColor &a, const QColor &b, int tolerance = 2);
