#include "kit/Application.h"

#include "common/Ansi.h"

#include <QApplication>
#include <cmath>

XApplication &Application()
{
    static XApplication application;
    return application;
}

void XApplication::setScale(int percent)
{
    m_scale = percent > 0 ? percent : 100;
}

void XApplication::setTitle(const std::string &title)
{
    m_title = title;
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
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_mainForm;
}

int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = (long long)number * numerator;
    const long long half = std::llabs(denominator) / 2;
    long long result = (product >= 0) == (denominator > 0) ? (std::llabs(product) + half) / std::llabs(denominator)
                                                           : -((std::llabs(product) + half) / std::llabs(denominator));
    return int(result);
}

int scaled(int units)
{
    return mulDiv(units, Application().nScale(), 100);
}

int descaled(int pixels)
{
    return mulDiv(pixels, 100, Application().nScale());
}
