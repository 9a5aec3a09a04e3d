#include "touch/FocusTyping.h"

#include "common/Ansi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// The few virtual-key codes that the keyboards and their handlers send.
int qtKeyForVirtualKey(int code)
{
    switch (code) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: break;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return code;
    if (code >= 112 && code <= 123)
        return Qt::Key_F1 + (code - 112);
    return Qt::Key_unknown;
}

// Control characters act as their keys; printable ones carry the Qt key of their upper-case
// Latin-1 form where there is one.
int qtKeyForCharacter(const QString &text)
{
    if (text.isEmpty())
        return Qt::Key_unknown;
    const QChar c = text.at(0);
    switch (c.unicode()) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    default: break;
    }
    const QChar upper = c.toUpper();
    return upper.unicode() < 0x100 ? int(upper.unicode()) : int(Qt::Key_unknown);
}

void sendPair(QWidget *target, int key, const QString &text)
{
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

void sendStroke(QWidget *target, const KeyStroke &stroke)
{
    if (!target || stroke.isEmpty())
        return;
    if (stroke.keyCode != 0) {
        const int key = qtKeyForVirtualKey(stroke.keyCode);
        QString text;
        if (stroke.keyCode == 8 || stroke.keyCode == 9 || stroke.keyCode == 13 || stroke.keyCode == 27)
            text = QChar(stroke.keyCode);
        sendPair(target, key, text);
        return;
    }
    const QString text = toQt(stroke.character);
    sendPair(target, qtKeyForCharacter(text), text);
}

bool sendStrokeToFocus(const KeyStroke &stroke)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return false;
    sendStroke(target, stroke);
    return true;
}
