/*
 * Fills each run of consecutive bar modules as one rectangle, sized in whole pixels, along the
 * rectangle's width or height.
 */
#include "printing/ModuleDrawing.h"

#include <QPainter>

void drawModules(QPainter &painter, const QRect &rectangle, std::string_view modules, const QColor &colour,
                 bool vertical)
{
    const int count = int(modules.size());
    if (count == 0)
        return;
    const int length = vertical ? rectangle.height() : rectangle.width();
    const int moduleSize = length / count;
    if (moduleSize <= 0)
        return;
    // The leftover pixels are split on both sides: 200 pixels for 95 modules gives 2 pixels each,
    // and 10 spare pixels start the symbol 5 in.
    const int start = (vertical ? rectangle.top() : rectangle.left()) + (length % count) / 2;
    for (int i = 0; i < count;) {
        if (modules[size_t(i)] != '1') {
            ++i;
            continue;
        }
        int run = 1;
        // Adjacent bars merge into one fillRect so that no seams appear between them.
        while (i + run < count && modules[size_t(i + run)] == '1')
            ++run;
        const int from = start + i * moduleSize;
        if (vertical)
            painter.fillRect(QRect(rectangle.left(), from, rectangle.width(), run * moduleSize), colour);
        else
            painter.fillRect(QRect(from, rectangle.top(), run * moduleSize, rectangle.height()), colour);
        i += run;
    }
}
