#pragma once
// The monitor a touch window sits on: its full rectangle and its work area. Tests and
// kiosk set-ups may fix the monitor to a given rectangle.
#include <QRect>
#include <optional>

class QWidget;

QRect monitorRect(const QWidget *window = nullptr);
QRect monitorClientRect(const QWidget *window = nullptr);

// A fixed monitor rectangle for every window (work area = the whole rectangle); none = the
// real screens.
void setMonitorOverride(std::optional<QRect> rect);
