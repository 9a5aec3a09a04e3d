/*
 * A masked date edit whose calendar popup is built on its first drop-down, opens on the edit's
 * date, and writes a clicked day back to the edit before returning the focus to it.
 */
#include "forms/TDateEdit.h"

#include "common/Dates.h"
#include "kit/VirtualKeys.h"

#include <QCalendarWidget>
#include <QDate>

TDateEdit::TDateEdit(QWidget *parent) : TMaskEdit(parent)
{
    SetValue(Date());
}

bool TDateEdit::isDroppedDown() const
{
    return m_calendar && m_calendar->isVisible();
}

void TDateEdit::DropDown()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate chosen) {
            SetValue(makeDate(chosen.year(), chosen.month(), chosen.day()));
            m_calendar->hide();
            setFocus();
        });
    }
    const YMD parts = dateParts(xValue().date());
    // A year of zero means no date is set, so the calendar opens on today instead.
    m_calendar->setSelectedDate(parts.year ? QDate(parts.year, parts.month, parts.day) : QDate::currentDate());
    // The popup is a top-level window, so its place below the edit is given in screen coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

bool TDateEdit::WMKeyDown(int vk, Qt::KeyboardModifiers modifiers)
{
    if (vk == Vk::F4 || (vk == Vk::F2 && !(modifiers & Qt::ControlModifier))) {
        DropDown();
        return false;
    }
    return TMaskEdit::WMKeyDown(vk, modifiers);
}
