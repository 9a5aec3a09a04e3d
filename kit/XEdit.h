#pragma once
// The kit's edit: a one-line field holding a value (text, number, date or logical), with
// pane and text colours and an optional picture that masks the editing (PictureMask).
// Subclasses refine it through the virtual steps below: SetValue, SetPicture, GotFocus,
// Valid (when the field is left), WMKeyDown and WMChar (a false answer swallows the key),
// WMLButtonDown (false: the click only gives the focus).
#include "common/Value.h"
#include "kit/PictureMask.h"

#include <QLineEdit>
#include <functional>
#include <string>

class XEdit : public QLineEdit
{
public:
    explicit XEdit(QWidget *parent);

    // The value: a text unless SetValue gave another type.
    Value xValue() const;
    virtual Value SetValue(const Value &value);
    const std::string &cPicture() const { return m_picture; }
    virtual void SetPicture(const std::string &picture);
    const PictureMask &pictureMask() const { return m_mask; }

    int nClrPane() const { return m_paneColour; }
    void setPaneColour(int colour);  // -1: the system window colour
    int nClrText() const { return m_textColour; }
    void setTextColour(int colour);
    void setPassword(bool on);
    void setDigitsOnly(bool on) { m_digitsOnly = on; }
    bool lDigitsOnly() const { return m_digitsOnly; }
    void setSelectOnEntry(bool on) { m_selectOnEntry = on; }
    void setRightAligned(bool on);

    // True when the value is empty (blank text, zero, empty date).
    bool isEmptyValue() const { return xValue().isEmpty(); }

    std::function<void(XEdit *)> OnChange;
    std::function<void(XEdit *)> OnEnter;
    std::function<void(XEdit *, QWidget *next)> OnExit;
    std::function<void(XEdit *)> OnClick;

    // The check when the field is left; false refuses the value.
    virtual bool Valid();

protected:
    virtual void GotFocus();
    virtual bool WMKeyDown(int vk, Qt::KeyboardModifiers modifiers);
    virtual bool WMChar(char ch);
    virtual bool WMLButtonDown();

    // Types one Windows-1252 character at the caret, through the picture.
    void typeCharacter(char ch);

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showValue(const Value &value);
    void eraseBefore();

    char m_type = 'C';
    std::string m_picture;
    PictureMask m_mask;
    int m_paneColour = -1;
    int m_textColour = -1;
    bool m_digitsOnly = false;
    bool m_selectOnEntry = false;
    bool m_clearOnKey = false;  // the first key after entry clears the field ("K", or a number with a template)
    bool m_settingValue = false;
};
