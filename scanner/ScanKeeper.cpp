#include "scanner/ScanKeeper.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Keys a scanner types: printable characters and the closing Enter.
bool scannerKey(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return isEnter(event.key()) || (!event.text().isEmpty() && event.text().at(0).isPrint());
}

} // namespace

ScanKeeper &ScanKeeper::instance()
{
    static ScanKeeper *keeper = new ScanKeeper(QCoreApplication::instance());
    return *keeper;
}

ScanKeeper::ScanKeeper(QObject *parent) : QObject(parent)
{
    m_scanEnd.setSingleShot(true);
    m_scanEnd.setInterval(scanGapMs);
    connect(&m_scanEnd, &QTimer::timeout, this, [this] {
        if (m_inScan)
            endScan();
        else
            releaseHeld();
    });
    // The form takes the keys again when the last box in its way has gone, whatever order
    // the activation and the closing come in: look again now and then while scans wait.
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, [this] { deliverWhenFree(); });
    QCoreApplication::instance()->installEventFilter(this);
}

void ScanKeeper::setTarget(QWidget *form, std::function<bool()> takesKeys)
{
    if (m_target == form)
        return;
    if (m_target)
        disconnect(m_targetGone);
    targetGone();
    m_target = form;
    m_takesKeys = std::move(takesKeys);
    if (form)
        m_targetGone = connect(form, &QObject::destroyed, this, [this] { targetGone(); });
}

int ScanKeeper::keptScans() const
{
    return int(m_kept.size()) + (m_inScan ? 1 : 0);
}

bool ScanKeeper::inTheWay(QWidget *receiver) const
{
    if (!m_target || m_typing)
        return false;
    if (receiver->window() == m_target)
        return false;
    return !isTextField(receiver);
}

bool ScanKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched == m_target) {
        QTimer::singleShot(0, this, [this] { deliverWhenFree(); });
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (m_typing)
        return false;
    if (receiver->window() == m_target && !inTheWay(receiver)) {
        // Kept scans go first, so codes keep their order.
        if (type == QEvent::KeyPress && (!m_kept.empty() || m_inScan || !m_held.empty())) {
            if (m_inScan)
                endScan();
            deliverWhenFree();
        }
        return false;
    }
    if (!inTheWay(receiver))
        return false;
    if (type == QEvent::KeyRelease)
        return m_inScan || !m_held.empty();  // the press was kept
    if (!scannerKey(key)) {
        if (m_inScan)
            endScan();
        releaseHeld();
        return false;
    }
    holdOrCollect(receiver, key);
    return true;
}

void ScanKeeper::holdOrCollect(QWidget *receiver, const QKeyEvent &event)
{
    const qulonglong stamp = event.timestamp();
    const bool follows = (m_inScan || !m_held.empty()) && stamp >= m_lastStamp && stamp - m_lastStamp <= scanGapMs;
    const Stroke stroke{event.key(), event.modifiers(), event.text()};
    m_lastStamp = stamp;
    if (!follows) {
        if (m_inScan)
            endScan();
        releaseHeld();
        m_held.push_back(stroke);
        m_heldReceiver = receiver;
        m_scanEnd.start();
        return;
    }
    if (!m_inScan) {
        // The held key was the first of a scan.
        m_inScan = true;
        m_kept.emplace_back(std::move(m_held));
        m_held.clear();
        m_heldReceiver = nullptr;
    }
    m_kept.back().push_back(stroke);
    if (isEnter(stroke.key)) {
        m_inScan = false;
        m_scanEnd.stop();
        deliverWhenFree();
    } else {
        m_scanEnd.start();
    }
}

void ScanKeeper::releaseHeld()
{
    m_scanEnd.stop();
    std::vector<Stroke> held = std::move(m_held);
    m_held.clear();
    QPointer<QWidget> receiver = m_heldReceiver;
    m_heldReceiver = nullptr;
    for (const Stroke &stroke : held)
        if (receiver)
            typeInto(receiver, stroke);
}

void ScanKeeper::endScan()
{
    m_inScan = false;
    m_scanEnd.stop();
    deliverWhenFree();
}

void ScanKeeper::deliverWhenFree()
{
    if (m_kept.empty() || !m_target) {
        m_retry.stop();
        return;
    }
    if (m_inScan || !m_takesKeys || !m_takesKeys()) {
        if (!m_retry.isActive())
            m_retry.start();
        return;
    }
    m_retry.stop();
    std::vector<std::vector<Stroke>> kept = std::move(m_kept);
    m_kept.clear();
    for (const std::vector<Stroke> &scan : kept)
        for (const Stroke &stroke : scan) {
            if (!m_target)
                return;
            QWidget *receiver = m_target->focusWidget() ? m_target->focusWidget() : m_target.data();
            typeInto(receiver, stroke);
        }
}

void ScanKeeper::typeInto(QWidget *receiver, const Stroke &stroke)
{
    m_typing = true;
    QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
    QApplication::sendEvent(receiver, &press);
    if (receiver) {
        QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
        QApplication::sendEvent(receiver, &release);
    }
    m_typing = false;
}

void ScanKeeper::targetGone()
{
    const int lost = keptScans();
    m_kept.clear();
    m_retry.stop();
    m_inScan = false;
    m_target = nullptr;
    m_takesKeys = nullptr;
    if (lost > 0 && onRefused)
        onRefused(lost);
}
