#pragma once
// Keeps the active window and the focus where they were while a window is shown without
// activation: some window systems activate every window that appears, whatever it asks for.
#include <QPointer>
#include <QWidget>

class ActivationKeeper
{
public:
    ActivationKeeper();
    // Gives the activation and the focus back when the shown window took them.
    void restore();
    // Gives the activation to window instead (a notice kept on top, whose own activation may
    // not have come yet when the keeper was made).
    void restoreTo(QWidget *window);

private:
    QPointer<QWidget> m_active;
    QPointer<QWidget> m_focus;
};
