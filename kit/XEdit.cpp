/*
 * A one-line field that edits a typed value, either freely or slot by slot through a picture mask.
 * SetValue picks a type letter from the value and rebuilds the mask when that letter changes.
 * showValue writes the text through the mask and xValue reads it back through the same mask. Keys
 * pass through keyPressEvent, which offers them to the virtual WMKeyDown and WMChar hooks before
 * typeCharacter places each printable character. Entering and leaving focus swap the text between
 * the mask's edit and display forms, and m_settingValue keeps the textChanged hook from reporting
 * the code's own rewrites.
 */
#include "kit/XEdit.h"

#include "common/Ansi.h"
#include "kit/Colour.h"
#include "kit/VirtualKeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

XEdit::XEdit(QWidget *parent) : QLineEdit(parent)
{
    // Edits by the user or by typeCharacter report through OnChange at once; rewrites made with
    // m_settingValue set stay silent, which is why showValue calls OnChange once itself
    // afterwards.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_settingValue && OnChange)
            OnChange(this);
    });
}

Value XEdit::xValue() const
{
    const std::string text = fromQt(QLineEdit::text());
    // A free text field returns its text as typed, trailing blanks included; every other case is
    // parsed by the mask.
    if (m_type == 'C' && m_mask.isFree())
        return text;
    return m_mask.parse(text);
}

void XEdit::showValue(const Value &value)
{
    m_settingValue = true;
    // A focused field gets the mask's edit form and an unfocused one its display form, so the same
    // value can show differently while being edited.
    if (m_type == 'C' && m_mask.isFree())
        setText(toQt(value.text()));
    else
        setText(toQt(hasFocus() ? m_mask.format(value) : m_mask.display(value)));
    m_settingValue = false;
    if (OnChange)
        OnChange(this);
}

Value XEdit::SetValue(const Value &value)
{
    // N, D or L from the value's type; text and every other type fall back to C.
    char type = 'C';
    if (value.isNumber())
        type = 'N';
    else if (value.isDate())
        type = 'D';
    else if (value.isLogical())
        type = 'L';
    // The mask depends on both picture and type, so it is rebuilt only when the type letter
    // changes.
    if (type != m_type) {
        m_type = type;
        m_mask = PictureMask(m_picture, m_type);
    }
    showValue(value);
    // The answer is what the field now holds read back through the mask, which can differ from the
    // value passed in when the picture reformats it.
    return xValue();
}

void XEdit::SetPicture(const std::string &picture)
{
    // The value is read under the old mask before the mask is replaced, so the content is shown
    // again in the new picture instead of being reparsed by a mask it was not written for.
    const Value current = xValue();
    m_picture = picture;
    m_mask = PictureMask(picture, m_type);
    showValue(current);
}

void XEdit::setPaneColour(int colour)
{
    m_paneColour = colour;
    setRoleColour(this, QPalette::Base, colour);
}

void XEdit::setTextColour(int colour)
{
    m_textColour = colour;
    setRoleColour(this, QPalette::Text, colour);
}

void XEdit::setPassword(bool on)
{
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void XEdit::setRightAligned(bool on)
{
    QLineEdit::setAlignment((on ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void XEdit::GotFocus() {}

bool XEdit::Valid()
{
    return true;
}

// The default hooks accept every key, character and click.
bool XEdit::WMKeyDown(int, Qt::KeyboardModifiers)
{
    return true;
}

bool XEdit::WMChar(char)
{
    return true;
}

bool XEdit::WMLButtonDown()
{
    return true;
}

void XEdit::typeCharacter(char ch)
{
    if (m_clearOnKey) {
        m_clearOnKey = false;
        // Typing starts on an empty field, so what was there does not mix with what is typed.
        setText(toQt(m_mask.blank()));
        // The caret goes to the template's first editable slot; firstEditable may be negative,
        // hence the clamp to 0.
        setCursorPosition(m_mask.isFree() ? 0 : std::max(0, m_mask.firstEditable()));
    }
    // A free field inserts like an ordinary line edit after the digits-only filter; the mask's
    // accept may return another character to insert, or zero to drop the key.
    if (m_mask.isFree()) {
        if (m_digitsOnly && !(ch >= '0' && ch <= '9'))
            return;
        const char accepted = m_mask.accept(cursorPosition(), ch);
        if (accepted)
            insert(toQt(std::string(1, accepted)));
        return;
    }
    // In a template, typing overwrites slot by slot, so a selection only moves the caret to its
    // start and is not replaced.
    if (hasSelectedText()) {
        const int start = selectionStart();
        deselect();
        setCursorPosition(start);
    }
    std::string text = fromQt(QLineEdit::text());
    // Padding with blanks to the mask's length keeps every slot index below inside the string.
    if (text.size() < m_mask.mask().size())
        text.resize(m_mask.mask().size(), ' ');
    // Typing the decimal mark justifies the integer part and puts the caret just past the mark:
    // with the mark at index 4, the caret lands at 5.
    if (m_type == 'N' && ch == m_mask.decimalMark() && m_mask.decimalPosition() >= 0) {
        text = m_mask.justifyInteger(text);
        setText(toQt(text));
        setCursorPosition(m_mask.decimalPosition() + 1);
        return;
    }
    int position = cursorPosition();
    // A caret on a literal of the template moves forward to the next editable slot; a negative
    // answer means none is left and the key is dropped.
    if (!m_mask.isEditable(position))
        position = m_mask.nextEditable(position);
    if (position < 0)
        return;
    const char accepted = m_mask.accept(position, ch);
    if (!accepted)
        return;
    // After the overwrite the caret moves to the next editable slot, or one place further when
    // there is none.
    text[position] = accepted;
    setText(toQt(text));
    const int next = m_mask.nextEditable(position);
    setCursorPosition(next >= 0 ? next : position + 1);
}

void XEdit::eraseBefore()
{
    std::string text = fromQt(QLineEdit::text());
    // Backspace blanks the nearest editable slot before the caret, skipping literals, and leaves
    // the caret on it; with none before the caret nothing changes.
    const int position = m_mask.previousEditable(cursorPosition());
    if (position < 0)
        return;
    text[position] = ' ';
    setText(toQt(text));
    setCursorPosition(position);
}

void XEdit::keyPressEvent(QKeyEvent *event)
{
    const int vk = vkOf(event);
    // A false answer from WMKeyDown swallows the key before any other handling.
    if (!WMKeyDown(vk, event->modifiers())) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Printable text without Ctrl or Alt goes character by character through WMChar and
    // typeCharacter, so QLineEdit's own editing never receives it.
    if (!command && !typed.isEmpty() && typed.at(0).isPrint() && !isReadOnly()) {
        for (char ch : fromQt(typed))
            if (WMChar(ch))
                typeCharacter(ch);
        event->accept();
        return;
    }
    // In a template, Backspace and Delete blank slots instead of removing characters, so the
    // literals keep their places.
    if (!m_mask.isFree() && !isReadOnly()) {
        if (vk == Vk::Back) {
            m_clearOnKey = false;
            eraseBefore();
            event->accept();
            return;
        }
        if (vk == Vk::Delete) {
            std::string text = fromQt(QLineEdit::text());
            const int position = cursorPosition();
            if (m_mask.isEditable(position)) {
                text[position] = ' ';
                setText(toQt(text));
                setCursorPosition(position);
            }
            event->accept();
            return;
        }
    }
    // Every other key cancels the pending clear-on-key, except Return, Escape and Tab, which leave
    // it armed.
    if (vk != Vk::Return && vk != Vk::Escape && vk != Vk::Tab)
        m_clearOnKey = false;
    QLineEdit::keyPressEvent(event);
}

void XEdit::focusInEvent(QFocusEvent *event)
{
    GotFocus();
    if (!m_mask.isFree()) {
        // While editing, the picture's edit form (no blanked zero).
        m_settingValue = true;
        setText(toQt(m_mask.format(m_mask.parse(fromQt(QLineEdit::text())))));
        m_settingValue = false;
    }
    QLineEdit::focusInEvent(event);
    // A number entered through its template is typed anew, unless the caret was placed by a click.
    m_clearOnKey = m_mask.hasFunction('K') ||
                   (m_type == 'N' && !m_mask.isFree() && event->reason() != Qt::MouseFocusReason);
    // The select-all is posted to the event loop, so it runs after the current focus handling has
    // finished.
    if (m_selectOnEntry)
        QTimer::singleShot(0, this, [this] { selectAll(); });
    else if (!m_mask.isFree() && event->reason() != Qt::MouseFocusReason)
        setCursorPosition(std::max(0, m_mask.firstEditable()));
    if (OnEnter)
        OnEnter(this);
}

void XEdit::focusOutEvent(QFocusEvent *event)
{
    Valid();
    if (!m_mask.isFree()) {
        m_settingValue = true;
        // The display form is rebuilt from the value read back through the mask.
        setText(toQt(m_mask.display(xValue())));
        m_settingValue = false;
    }
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        OnExit(this, QApplication::focusWidget());
}

void XEdit::mousePressEvent(QMouseEvent *event)
{
    // A refused first click only gives the focus, with the mouse reason, so focusInEvent neither
    // moves the caret nor arms the clear unless the picture has the K function.
    if (event->button() == Qt::LeftButton && !hasFocus() && !WMLButtonDown()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void XEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    // OnClick follows QLineEdit's own release handling, so the caret and selection are already
    // updated when it runs.
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick(this);
}
