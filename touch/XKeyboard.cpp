/*
 * Implements the on-screen keyboard widget. It keeps a design-size key table plus a copy scaled to
 * the widget, tracks the hot and pressed key (or pop-up cell) from mouse events, and turns a
 * completed click into a keystroke sent to the focused widget. A left press selects a key and
 * starts the single-shot long-press timer; if the timer fires, Timer opens the key's pop-up, and a
 * later release either ends the hold or types the cell. Key and cell numbers start at 1 and 0
 * means none, so each index lookup subtracts one.
 */
#include "touch/XKeyboard.h"

#include "common/Ansi.h"
#include "touch/FocusTyping.h"
#include "touch/KeyIcons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

XKeyboard::XKeyboard(QWidget *parent) : QWidget(parent)
{
    // A click on the keyboard must never move the focus away from the field being typed into.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tracking delivers move events with no button down, which hot tracking needs.
    setMouseTracking(true);
    nClrKeys = QColor(105, 105, 105);
    QFont corner(QStringLiteral("Arial Narrow"));
    corner.setPointSize(8);
    corner.setWeight(QFont::ExtraBold);
    m_fontShortcut = corner;
    updateFont2();
    m_timer.setInterval(longPressMsec);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &XKeyboard::Timer);
    m_typingTarget = QApplication::focusWidget();
    // Focus moving onto the keyboard, or onto any widget that contains it, never replaces the
    // typing target.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != this && !now->isAncestorOf(this))
            m_typingTarget = now;
    });
    SetImages();
    resize(800, 230);
    // The table is scaled to the initial 800x230 size.
    SetKeyboardType(m_keyboardType);
}

const KeyTable &XKeyboard::SetKeys(const KeyTable &table, int designWidth, int designHeight)
{
    // The pop-up and the hot and selected numbers refer to the old table, so they are cleared.
    // m_keys stays unscaled until ScaleKeys runs.
    closePopup();
    m_keysOrg = table;
    m_keys = table;
    m_widthOrg = designWidth;
    m_heightOrg = designHeight;
    m_hotKey = m_selectedKey = 0;
    return m_keysOrg;
}

int XKeyboard::SetKeyboardType(int type)
{
    m_keyboardType = type;
    if (type == ktALPHA)
        SetKeys(alphaKeyTable(), alphaDesignWidth, alphaDesignHeight);
    else if (type == ktCALC)
        SetKeys(calcKeyTable(), calcDesignWidth, calcDesignHeight);
    // Other type values keep the table but still rescale it and repaint.
    ScaleKeys(width(), height());
    update();
    return m_keyboardType;
}

int XKeyboard::SetStyle(int style)
{
    m_style = style;
    update();
    return m_style;
}

void XKeyboard::SetFontShortcut(const QFont &font)
{
    m_fontShortcut = font;
    update();
}

const KeyTable &XKeyboard::ScaleKeys(int width, int height)
{
    // A zero size skips scaling and keeps the previous scaled table.
    if (width != 0 && height != 0)
        m_keys = scaleKeyTable(m_keysOrg, m_widthOrg, m_heightOrg, width, height);
    return m_keys;
}

int XKeyboard::HitTest(int x, int y) const
{
    // While the pop-up is open, only its cells can be hit; the keys beneath it give 0.
    if (m_popup.isOpen())
        return popupCellAt(m_popup, x, y);
    return keyAt(m_keys, x, y);
}

void XKeyboard::Timer()
{
    // With no selected key, for example after the release, a late timeout does nothing.
    if (m_selectedKey == 0)
        return;
    m_timer.stop();
    const KeyboardKey &key = m_keys[size_t(m_selectedKey - 1)];
    // A key without alternatives opens nothing, so its selection stays and the release types it
    // normally.
    if (auto popup = popupForKey(key, width())) {
        m_popup = *popup;
        m_altHotKey = m_altSelectedKey = 0;
        // With a right click, m_leftDown is false, so the pop-up stays open for a separate click
        // on a cell.
        m_popupFromHold = m_leftDown;
        // The release that ends this press types nothing.
        m_selectedKey = 0;
    }
    update();
}

void XKeyboard::KeyClick(const Value &value)
{
    const auto stroke = strokeForValue(value);
    if (!stroke)
        return;
    std::string character = stroke->character;
    int keyCode = stroke->keyCode;
    Value answer;
    // The handler can change character and keyCode through its references; strokeAfterHandler uses
    // its answer to decide what, if anything, is sent.
    if (OnKeyClick)
        answer = OnKeyClick(this, m_selectedKey, character, keyCode);
    KeyStroke changed;
    changed.keyCode = keyCode;
    changed.character = character;
    if (auto final = strokeAfterHandler(answer, changed))
        sendStrokeToFocus(*final);
}

void XKeyboard::SetImages()
{
    m_iconStrip = keyIconStrip(Qt::white);
    m_iconStripDark = keyIconStrip(palette().color(QPalette::ButtonText));
}

void XKeyboard::closePopup()
{
    m_popup = KeyPopup();
    m_altHotKey = m_altSelectedKey = 0;
    m_popupFromHold = false;
}

void XKeyboard::updateFont2()
{
    m_font2 = font();
    // The font size may be given in points or in pixels; for example, 12 pt becomes 9 pt and 16 px
    // becomes 12 px.
    if (m_font2.pointSizeF() > 0)
        m_font2.setPointSizeF(m_font2.pointSizeF() * 3 / 4);
    else if (m_font2.pixelSize() > 0)
        m_font2.setPixelSize(m_font2.pixelSize() * 3 / 4);
}

void XKeyboard::trackPointer(const QPoint &pos)
{
    if (m_popup.isOpen())
        m_altHotKey = HitTest(pos.x(), pos.y());
    else
        m_hotKey = HitTest(pos.x(), pos.y());
    // Moving off the pressed key cancels the pending long press.
    if (m_hotKey != m_selectedKey)
        m_timer.stop();
    update();
}

void XKeyboard::pressAt(const QPoint &pos)
{
    if (!m_popup.isOpen()) {
        m_selectedKey = HitTest(pos.x(), pos.y());
        if (m_selectedKey != 0)
            m_timer.start();
    } else {
        m_altSelectedKey = HitTest(pos.x(), pos.y());
        // A press outside the cells dismisses the pop-up.
        if (m_altSelectedKey == 0)
            closePopup();
    }
    update();
}

void XKeyboard::releaseAt(const QPoint &pos)
{
    // A release before the timeout is a short press.
    m_timer.stop();
    // KeyClick runs the handler and sends the keystroke, and either may delete the keyboard.
    QPointer<XKeyboard> guard(this);
    if (m_popup.isOpen()) {
        if (m_popupFromHold) {
            // The release that ends the long press leaves the pop-up open for a tap on a cell.
            m_popupFromHold = false;
            update();
            return;
        }
        const int cell = m_altSelectedKey;
        // A cell types only when both press and release land on it; sliding off cancels it.
        const bool sameCell = cell != 0 && HitTest(pos.x(), pos.y()) == cell;
        // The character is copied before closePopup clears m_popup.
        const std::string character = cell != 0 ? m_popup.characters[size_t(cell - 1)] : std::string();
        closePopup();
        if (sameCell)
            KeyClick(Value(character));
    } else if (m_selectedKey != 0 && HitTest(pos.x(), pos.y()) == m_selectedKey) {
        const KeyboardKey key = m_keys[size_t(m_selectedKey - 1)];
        // Latch keys toggle their bits: from 0, Shift gives 1, then Alt gives 3, and Shift again
        // gives 2. Only keys with no latch type, using the value for the current latch state.
        nShift ^= key.latch;
        if (key.latch == klNONE)
            KeyClick(valueForLatch(key, nShift));
    }
    if (!guard)
        return;
    // If the pop-up stays open after a hold, the state is kept; otherwise it is cleared and the
    // key under the pointer becomes hot again.
    if (!m_popup.isOpen()) {
        m_hotKey = m_selectedKey = m_altSelectedKey = 0;
        trackPointer(pos);
    }
    update();
}

void XKeyboard::mouseMoveEvent(QMouseEvent *event)
{
    trackPointer(event->position().toPoint());
}

void XKeyboard::leaveEvent(QEvent *)
{
    m_hotKey = m_altHotKey = 0;
    m_timer.stop();
    update();
}

void XKeyboard::keepTypingTarget()
{
    // A click passes the focus to the first container up the chain that accepts it; give it
    // back to the field being typed into.
    QWidget *focus = QApplication::focusWidget();
    // The focus is handed back only when it moved to a container of the keyboard (or to nothing),
    // and the target is visible and in the same window.
    if (m_typingTarget && focus != m_typingTarget && (!focus || focus->isAncestorOf(this)) &&
        m_typingTarget->isVisible() && m_typingTarget->window() == window())
        m_typingTarget->setFocus(Qt::OtherFocusReason);
}

void XKeyboard::mousePressEvent(QMouseEvent *event)
{
    keepTypingTarget();
    if (event->button() == Qt::LeftButton) {
        m_leftDown = true;
        pressAt(event->position().toPoint());
    }
    // The event is accepted so the press does not pass on to the parent.
    event->accept();
}

void XKeyboard::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_leftDown = false;
        releaseAt(pos);
    } else if (event->button() == Qt::RightButton) {
        // A right click opens the pop-up of the key at once.
        pressAt(pos);
        Timer();
    }
    event->accept();
}

void XKeyboard::resizeEvent(QResizeEvent *event)
{
    // The pop-up's layout was worked out for the old width, so it is closed.
    closePopup();
    ScaleKeys(width(), height());
    QWidget::resizeEvent(event);
}

void XKeyboard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateFont2();
    else if (event->type() == QEvent::PaletteChange)
        SetImages();
    QWidget::changeEvent(event);
}

void XKeyboard::drawKey(QPainter &p, const QRect &rect, const KeyFaceText &face, int icon, bool hot, bool pressed,
                        const QColor &textColour)
{
    const QRect content = drawKeyFace(p, rect, m_style, hot, pressed, nClrKeys, this);
    if (icon != kiNONE) {
        const QPixmap &strip = m_style == bsMETRO ? m_iconStrip : m_iconStripDark;
        // Icon numbers start at 1 along a horizontal strip; icon 3 reads from x = 2 * keyIconSize.
        const QRect source((icon - 1) * keyIconSize, 0, keyIconSize, keyIconSize);
        const QPoint at(rect.left() + (rect.width() - keyIconSize) / 2, rect.top() + (rect.height() - keyIconSize) / 2);
        p.drawPixmap(at, strip, source);
    } else if (!face.text.empty()) {
        QString text = toQt(face.text);
        // Carriage returns become newlines so drawText breaks the label there.
        text.replace(QChar('\r'), QChar('\n'));
        p.setPen(textColour);
        // Labels of two or more characters use the smaller font and are elided to the content
        // width unless they already hold line breaks.
        if (text.size() >= 2) {
            p.setFont(m_font2);
            const QFontMetrics metrics(m_font2);
            QString shown = text.contains('\n') ? text : metrics.elidedText(text, Qt::ElideRight, content.width());
            p.drawText(content, Qt::AlignCenter | Qt::TextWordWrap, shown);
        } else {
            p.setFont(font());
            p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }
    if (!face.corner.empty() && icon == kiNONE) {
        // A pressed metro key draws its corner label 2 px further in.
        const bool shifted = pressed && m_style == bsMETRO;
        const int top = rect.top() + (shifted ? 6 : 4);
        const int right = rect.right() - (shifted ? 8 : 6);
        p.setFont(m_fontShortcut);
        p.setPen(textColour);
        const QFontMetrics metrics(m_fontShortcut);
        p.drawText(QRect(rect.left(), top, right - rect.left(), metrics.height()), Qt::AlignRight | Qt::AlignTop,
                   toQt(face.corner));
    }
}

void XKeyboard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!lTransparent)
        p.fillRect(rect(), palette().window());
    const QColor textColour = m_style == bsMETRO ? QColor(Qt::white) : palette().color(QPalette::ButtonText);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const KeyboardKey &key = m_keys[i];
        const int number = int(i) + 1;
        const QRect rect(key.x, key.y, key.width + 1, key.height + 1);
        const bool hot = lHotTrack && number == m_hotKey;
        // The selected key is drawn pressed, and its face text follows the current latch bits.
        drawKey(p, rect, faceTextForLatch(key, nShift), key.icon, hot, number == m_selectedKey, textColour);
    }
    if (!m_popup.isOpen())
        return;
    // When the pop-up is open, a half-transparent black layer dims the keys, and the frame and
    // cells are drawn on top.
    p.fillRect(QWidget::rect(), QColor(0, 0, 0, 128));
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_popup.rect().adjusted(0, 0, -1, -1));
    for (size_t i = 0; i < m_popup.characters.size(); ++i) {
        const int cell = int(i) + 1;
        KeyFaceText face;
        face.text = m_popup.characters[i];
        drawKey(p, popupCellRect(m_popup, cell), face, kiNONE, cell == m_altHotKey, cell == m_altSelectedKey,
                textColour);
    }
}
