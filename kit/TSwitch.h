#pragma once
// A switch: a sliding on/off control with the texts of both states beside its knob.
#include <QAbstractButton>
#include <functional>
#include <string>

class TSwitch : public QAbstractButton
{
public:
    explicit TSwitch(QWidget *parent);

    bool lValue() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }
    void setTexts(const std::string &onText, const std::string &offText);
    int nClrText = 0xFFFFFF;
    int nClrAccent = 0x80633C;  // RGB(60,99,128)
    std::function<void(TSwitch *)> OnChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_onText;
    QString m_offText;
};
