/*
 * Shows a month calendar in a borderless drop window under a date cell editor, and writes the
 * chosen day back to that editor. The constructor links itself to the editor through lDropped and
 * oDrop, and the destructor clears that link again. Days are kept as counts of days from dayZero.
 * A click, an activation or Enter all go through Ok, which sets the editor's value and closes the
 * window; F4 and Esc close it without setting anything.
 */
#include "grid/TDropCalendar.h"

#include "grid/DropWindow.h"
#include "grid/TBrowseEdit.h"
#include "kit/VirtualKeys.h"

#include <QCalendarWidget>
#include <QKeyEvent>

namespace {

// Day 0 of the editor's Date values; for example, day 1 is 1899-12-31.
const QDate dayZero(1899, 12, 30);

}  // namespace

TDropCalendar::TDropCalendar(TBrowseEdit *edit) : oEdit(edit), oCalendar(new QCalendarWidget(this))
{
    makeDropWindow(this);
    edit->lDropped = true;
    edit->oDrop = this;

    const Value value = edit->xValue();
    // An empty or non-date value leaves the calendar on its own default date.
    if (value.isDate() && !value.date().isEmpty())
        oCalendar->setSelectedDate(dayZero.addDays(value.date().day));
    // CalcSize: the calendar's least size at (1, 1), the window 2 pixels more each way.
    const QSize least = oCalendar->minimumSizeHint();
    oCalendar->setGeometry(1, 1, least.width(), least.height());
    const QSize windowSize(least.width() + 2, least.height() + 2);
    // The window's top-left corner sits 2 pixels left of the editor and 2 pixels above its bottom
    // edge.
    setGeometry(placeDropWindow(edit, QPoint(-2, edit->height() - 2), windowSize,
                                edit->height() + windowSize.height()));

    oCalendar->installEventFilter(this);
    // Key presses reach the calendar's inner child widgets, so each of them is filtered as well.
    for (QWidget *inner : oCalendar->findChildren<QWidget *>())
        inner->installEventFilter(this);
    connect(oCalendar, &QCalendarWidget::clicked, this, [this](const QDate &date) { Ok(date); });
    connect(oCalendar, &QCalendarWidget::activated, this, [this](const QDate &date) { Ok(date); });
    show();
    oCalendar->setFocus(Qt::PopupFocusReason);
}

TDropCalendar::~TDropCalendar()
{
    if (oEdit) {
        oEdit->lDropped = false;
        oEdit->oDrop = nullptr;
        oEdit->update();
    }
}

void TDropCalendar::Ok(const QDate &date)
{
    // oEdit is a QPointer, so it is null once the editor is gone; an invalid date writes nothing.
    if (oEdit && date.isValid())
        oEdit->SetValue(Value(Date{dayZero.daysTo(date)}));
    close();
}

bool TDropCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int vk = vkOf(static_cast<QKeyEvent *>(event));
        if (vk == Vk::Return) {
            Ok(oCalendar->selectedDate());
            return true;
        }
        if (vk == Vk::F4 || vk == Vk::Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
