#include "kit/Application.h"

#include "common/Ansi.h"
#include "common/ApplicationInfo.h"
#include "common/Scaling.h"

#include <QApplication>

XApplication &Application()
{
    static XApplication application;
    return application;
}

int XApplication::nScale() const
{
    return applicationInfo().scale;
}

void XApplication::setScale(int percent)
{
    applicationInfo().scale = percent > 0 ? percent : 100;
}

std::string XApplication::cTitle() const
{
    return applicationInfo().title;
}

void XApplication::setTitle(const std::string &title)
{
    applicationInfo().title = title;
    QApplication::setApplicationDisplayName(toQt(title));
}

void XApplication::setIcon(const QIcon &icon)
{
    m_icon = icon;
    QApplication::setWindowIcon(icon);
}

QList<QWidget *> XApplication::aForms() const
{
    QList<QWidget *> forms;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isWindow())
            continue;
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::Drawer)
            continue;
        forms.append(widget);
    }
    return forms;
}

QWidget *XApplication::activeForm() const
{
    // A window that has just closed may still be the active one until the window system
    // moves the activation; a new window parented to it would die with it, so its opener
    // stands in for it.
    QWidget *active = QApplication::activeWindow();
    while (active && (!active->isVisible() || active->property(opensNoWindows).toBool()))
        active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
    return active ? active : m_mainForm.data();
}

int mulDiv(int number, int numerator, int denominator)
{
    return MulDiv(number, numerator, denominator);
}

int scaled(int units)
{
    return SCALE(units);
}

int descaled(int pixels)
{
    return DESCALE(pixels);
}
