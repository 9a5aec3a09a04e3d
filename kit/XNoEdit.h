#pragma once
// The kit's read-only box: a value shown through a picture (Transform), with pane and text
// colours, an alignment and, optionally, several lines.
#include "common/Value.h"

#include <QFrame>
#include <string>

class XNoEdit : public QFrame
{
public:
    explicit XNoEdit(QWidget *parent);

    const Value &xValue() const { return m_value; }
    void SetValue(const Value &value);
    const std::string &cPicture() const { return m_picture; }
    virtual void SetPicture(const std::string &picture);
    // The shown text.
    std::string cText() const;

    int nClrPane = 0xF8F8F8;  // RGB(248,248,248)
    int nClrText = 0x404040;  // RGB(64,64,64)
    void setColours(int pane, int text);
    void setAlignment(int alignment);  // TextAlign values
    void setMultiLine(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Value m_value;
    std::string m_picture;
    int m_alignment = 4;
    bool m_multiLine = false;
};
