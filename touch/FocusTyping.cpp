/*
 * Turns KeyStrokes into synthetic Qt key press and release pairs sent straight to a widget,
 * usually the focus widget. sendStroke maps a virtual-key code through qtKeyFromVk and a character
 * through toQt, and both paths end in sendPair.
 */
#include "touch/FocusTyping.h"

#include "common/Ansi.h"
#include "kit/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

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
    // Qt key codes for Latin-1 letters equal the upper-case code point, so 'a' gives 0x41, which
    // is Qt::Key_A. Characters beyond Latin-1 give Key_unknown but still carry their text.
    const QChar upper = c.toUpper();
    return upper.unicode() < 0x100 ? int(upper.unicode()) : int(Qt::Key_unknown);
}

void sendPair(QWidget *target, int key, const QString &text)
{
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The press handler may close and delete the target; the guard then keeps the release from
    // being sent to a deleted widget.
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
        const int key = qtKeyFromVk(stroke.keyCode);
        QString text;
        // Only Backspace, Tab, Return and Escape carry control text, as in qtKeyForCharacter;
        // other codes, such as the arrows, are sent with empty text.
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
