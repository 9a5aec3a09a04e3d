#pragma once
// The date edit: a masked edit of a date with a drop-down calendar (F4, or F2 without Ctrl).
#include "forms/TMaskEdit.h"

class QCalendarWidget;

class TDateEdit : public TMaskEdit
{
public:
    explicit TDateEdit(QWidget *parent);

    void DropDown();
    bool isDroppedDown() const;

protected:
    bool WMKeyDown(int vk, Qt::KeyboardModifiers modifiers) override;

private:
    QCalendarWidget *m_calendar = nullptr;
};
