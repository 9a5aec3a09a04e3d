#pragma once
// The button edit: a masked edit with a button at its right end; the button (or F2, or F3
// without Ctrl) runs OnButtonClick.
#include "forms/TMaskEdit.h"

#include <functional>

class QToolButton;

class TEditBtn : public TMaskEdit
{
public:
    explicit TEditBtn(QWidget *parent);

    std::function<void(TEditBtn *)> OnButtonClick;
    void ButtonClick();

protected:
    bool WMKeyDown(int vk, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_button;
};
