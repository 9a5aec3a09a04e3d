#pragma once
// The search combo box: remembers its text when it gets the focus (Original); with
// lAutoSelect false the caret goes to the end with nothing selected.
#include <QComboBox>
#include <optional>
#include <string>

class TSearchComboBox : public QComboBox
{
public:
    explicit TSearchComboBox(QWidget *parent);

    std::string Original;
    std::optional<bool> lAutoSelect;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
