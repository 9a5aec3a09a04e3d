#pragma once
// The drop-down calendar of a date cell editor: a month calendar under the editor that
// starts on the editor's date (the calendar's own month for an empty date). A chosen
// day (a click, or Enter) becomes the editor's value; F4 and Esc close. Each calendar
// keeps its own state, so editors of two forms can each have one open.
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QDate;
class TBrowseEdit;

class TDropCalendar : public QWidget
{
public:
    explicit TDropCalendar(TBrowseEdit *edit);
    ~TDropCalendar() override;

    QPointer<TBrowseEdit> oEdit;
    QCalendarWidget *oCalendar;

    void Ok(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
