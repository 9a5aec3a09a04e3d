/*
 * Builds the scene the painting tests share: PaintedGrid places a grid and a line edit below it in
 * one window. show() activates the window and moves the focus to either control. The pixel helpers
 * judge a colour dark by its lightness, from which inkBox takes the bounding box of dark pixels in
 * an area and inkLines counts separate runs of rows holding them. near compares colours channel by
 * channel within a tolerance.
 */
#include "GridPaintingFixture.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"

#include <QtTest/QTest>
#include <cstdlib>

PaintedGrid::PaintedGrid(int width, int height)
{
    // The window is 20 pixels wider and 50 taller than the grid, so the line edit fits 10 pixels
    // below it.
    window.resize(width + 20, height + 50);
    grid = new TEditBrowse(&window);
    grid->setGeometry(0, 0, width, height);
    other = new QLineEdit(&window);
    other->setGeometry(0, height + 10, 100, 24);
}

bool PaintedGrid::show(bool focusOnGrid)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    (focusOnGrid ? static_cast<QWidget *>(grid) : other)->setFocus();
    // The result reports whether the focus really landed where asked, so tests can assert on it
    // before reading pixels.
    return focusOnGrid ? grid->hasFocus() : other->hasFocus();
}

std::shared_ptr<List> sampleRows(int count)
{
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= count; ++i)
        rows->emplace_back(List{Value(i), Value("Artículo "_ansi + std::to_string(i)), Value(i * 1.25)});
    return rows;
}

void addSampleColumns(XEditBrowse &grid)
{
    grid.AddCol(Value(1), "999", Value("Cod"), 50, XEditBrwCol::taRIGHT);
    grid.AddCol(Value(2), "", Value("Nombre"), 60);
    grid.AddCol(Value(3), "@E 99.99", Value("Precio"), 70, XEditBrwCol::taRIGHT);
}

bool isDark(const QColor &colour)
{
    // A lightness below 90 out of 255 counts as ink.
    return colour.lightness() < 90;
}

QRect inkBox(const QImage &image, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isDark(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int inkLines(const QImage &image, const QRect &area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = isDark(image.pixelColor(x, y));
        // A line is counted only where an ink row follows a row without ink. Ink on rows 3 to 5
        // and 8 to 9 gives 2.
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
