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

private:
    QPointer<QWidget> m_active;
    QPointer<QWidget> m_focus;
};
