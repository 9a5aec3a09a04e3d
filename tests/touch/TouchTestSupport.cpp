/*
 * Helpers shared by the touch tests: a widget picture saved to the build folder, showing a window
 * until it is active, and a tap.
 */
#include "TouchTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

QString savePicture(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(TEST_BINARY_DIR));
    const QString path = QStringLiteral(TEST_BINARY_DIR) + "/" + name + ".png";
    widget->grab().save(path);
    return path;
}

bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    // Returns false if the window is not active before the wait times out.
    return QTest::qWaitForWindowActive(window);
}

void tap(QWidget *widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}
