#pragma once
// The on-screen keyboard control: draws a key table, latches Shift and Alt, opens a pop-up of
// alternative characters on a long press or a right click, and types into whatever widget has
// the keyboard focus without ever taking the focus itself.
#include "touch/KeyFace.h"
#include "touch/KeyboardLogic.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class XKeyboard : public QWidget
{
    Q_OBJECT
public:
    // Raised for every key that types: the key number (0 for a pop-up character), the
    // character and the key code, both of which the handler may change. See strokeAfterHandler
    // for what the answer does.
    using KeyClickHandler = std::function<Value(XKeyboard *sender, int key, std::string &character, int &keyCode)>;

    explicit XKeyboard(QWidget *parent = nullptr);

    // Installs a custom table designed for the given size; the control then scales it.
    const KeyTable &SetKeys(const KeyTable &table, int designWidth, int designHeight);
    // ktALPHA or ktCALC install a built-in layout; other values keep the current table.
    int SetKeyboardType(int type);
    int SetStyle(int style);
    void SetFontShortcut(const QFont &font);
    const KeyTable &ScaleKeys(int width, int height);
    // Key (or, while the pop-up is open, pop-up cell) under the point; 0 for none.
    int HitTest(int x, int y) const;
    // The long press: opens the pop-up of the selected key.
    void Timer();
    // Types a key value (character, "Esc" or key code) through OnKeyClick.
    void KeyClick(const Value &value);

    int nKeyboardType() const { return m_keyboardType; }
    int nStyle() const { return m_style; }
    int nHotKey() const { return m_hotKey; }
    int nSelectedKey() const { return m_selectedKey; }
    int nAltHotKey() const { return m_altHotKey; }
    int nAltSelectedKey() const { return m_altSelectedKey; }
    const KeyTable &aKeys() const { return m_keys; }
    const KeyTable &aKeysOrg() const { return m_keysOrg; }
    const KeyPopup &aAltKeys() const { return m_popup; }
    bool isPopupOpen() const { return m_popup.isOpen(); }
    QFont oFontShortcut() const { return m_fontShortcut; }
    QFont oFont2() const { return m_font2; }
    QPixmap oImageList() const { return m_iconStrip; }

    int nShift = 0;          // latch bits: 1 Shift, 2 Alt
    bool lHotTrack = true;   // the key under the pointer is drawn hot
    bool lTransparent = true; // the parent shows between the keys
    QColor nClrKeys;         // key colour of the metro style
    KeyClickHandler OnKeyClick;

    static constexpr int longPressMsec = 500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void SetImages();
    void keepTypingTarget();
    void trackPointer(const QPoint &pos);
    void pressAt(const QPoint &pos);
    void releaseAt(const QPoint &pos);
    void closePopup();
    void updateFont2();
    void drawKey(QPainter &painter, const QRect &rect, const KeyFaceText &face, int icon, bool hot, bool pressed,
                 const QColor &textColour);

    int m_keyboardType = ktALPHA;
    int m_style = bsDEFAULT;
    int m_hotKey = 0;
    int m_selectedKey = 0;
    int m_altHotKey = 0;
    int m_altSelectedKey = 0;
    int m_widthOrg = 0;
    int m_heightOrg = 0;
    KeyTable m_keys;
    KeyTable m_keysOrg;
    KeyPopup m_popup;
    bool m_leftDown = false;
    bool m_popupFromHold = false; // the pop-up opened while the left button is still down
    QFont m_fontShortcut;
    QFont m_font2;
    QPixmap m_iconStrip;     // white glyphs (metro keys)
    QPixmap m_iconStripDark; // the same glyphs in the text colour of the light styles
    QTimer m_timer;
    // The widget being typed into: the last focus outside the keyboard and its containers.
    QPointer<QWidget> m_typingTarget;
};
