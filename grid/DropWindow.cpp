/*
 * Turns a widget into a cell editor's borderless popup and computes its screen rectangle. The
 * given corner is mapped to global coordinates, and keepOnMonitor holds the rectangle inside the
 * monitor found under the editor's centre.
 */
#include "grid/DropWindow.h"

#include "grid/core/DropPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void makeDropWindow(QWidget *window)
{
    window->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

QRect placeDropWindow(const QWidget *editor, QPoint corner, QSize size, int liftWhenLow)
{
    const QPoint topLeft = editor->mapToGlobal(corner);
    QScreen *screen = QGuiApplication::screenAt(editor->mapToGlobal(editor->rect().center()));
    if (!screen)
        screen = editor->screen();
    // With no screen found at all, the bounds are a 1048576-pixel square at the origin.
    const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const GridRect placed =
        keepOnMonitor(GridRect{topLeft.x(), topLeft.y(), topLeft.x() + size.width(), topLeft.y() + size.height()},
                      GridRect{monitor.left(), monitor.top(), monitor.left() + monitor.width(),
                               monitor.top() + monitor.height()},
                      liftWhenLow);
    return QRect(placed.left, placed.top, placed.width(), placed.height());
}
