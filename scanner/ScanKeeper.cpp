#include "scanner/ScanKeeper.h"

#include "common/DeferredInput.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace {

// How late the quiet check may come and still show that the event loop was free meanwhile.
constexpr int lateToleranceMs = 25;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Keys that only change the next key (a scanner holds Shift for capitals and symbols).
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// Keys a scanner types: printable characters and the closing Enter.
bool scannerKey(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return isEnter(event.key()) || (!event.text().isEmpty() && event.text().at(0).isPrint());
}

// The events the keeper types itself, which it lets pass.
std::vector<const QEvent *> &ownEvents()
{
    static std::vector<const QEvent *> events;
    return events;
}

} // namespace

ScanKeeper &ScanKeeper::instance()
{
    static ScanKeeper *keeper = new ScanKeeper(QCoreApplication::instance());
    return *keeper;
}

ScanKeeper::ScanKeeper(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, [this] { checkQuiet(); });
    // The form takes the keys again when the last box in its way has gone, whatever order
    // the activation and the closing come in: look again now and then while scans wait.
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, [this] { deliverWhenFree(); });
    QCoreApplication::instance()->installEventFilter(this);
}

void ScanKeeper::setTarget(QWidget *form, std::function<bool()> takesKeys)
{
    if (m_target == form && !m_expecting)
        return;
    if (m_target)
        disconnect(m_targetGone);
    const bool expected = m_expecting;
    m_expecting = false;
    if (!(expected && form))
        targetGone();  // scans kept for an earlier form, or for one that did not come
    m_target = form;
    m_takesKeys = std::move(takesKeys);
    if (form) {
        m_targetGone = connect(form, &QObject::destroyed, this, [this] { targetGone(); });
        deliverWhenFree();
    }
}

void ScanKeeper::expectTarget()
{
    m_expecting = true;
}

void ScanKeeper::endExpecting()
{
    if (!m_expecting)
        return;
    m_expecting = false;
    if (!m_target)
        targetGone();
}

int ScanKeeper::keptScans() const
{
    return int(m_kept.size()) + (m_run.size() > 1 ? 1 : 0);
}

bool ScanKeeper::scanUnderWay() const
{
    return !m_run.empty() || !m_kept.empty();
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
    const std::vector<const QEvent *> &own = ownEvents();
    if (std::find(own.begin(), own.end(), event) != own.end())
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (type == QEvent::KeyRelease) {
        // The release of a kept press is kept too.
        const auto swallowed = std::find(m_swallowed.begin(), m_swallowed.end(), key.key());
        if (swallowed == m_swallowed.end())
            return false;
        m_swallowed.erase(swallowed);
        return true;
    }
    return keyPress(static_cast<QWidget *>(watched), key);
}

bool ScanKeeper::takenAsTyping(QWidget *receiver) const
{
    return isTextField(receiver);
}

bool ScanKeeper::keyPress(QWidget *receiver, const QKeyEvent &event)
{
    const int key = event.key();
    if (isModifierKey(key))
        return false;
    if (!scannerKey(event)) {
        // A person's key: what was typed before it comes first.
        endRun();
        return false;
    }
    const qulonglong stamp = event.timestamp();
    const bool follows = !m_run.empty() && stamp >= m_lastStamp && stamp - m_lastStamp <= qulonglong(quietMs());
    if (!follows)
        endRun();
    else if (m_run.size() == 1)
        m_slowSecondKey = stamp - m_lastStamp > scanGapMs;
    if (m_run.empty()) {
        // Keys that go where they were sent: typing in a text field, keys on the capture
        // form (after what was kept for it), and an Enter on its own, which closes no scan
        // (unless a scan kept without its Enter is waiting for it).
        bool passes = takenAsTyping(receiver);
        if (!passes && m_target && receiver->window() == m_target) {
            if (!m_kept.empty())
                deliverWhenFree();
            // Kept scans the form cannot take yet go first: this key waits behind them.
            passes = m_kept.empty();
        }
        if (passes || (isEnter(key) && !m_scanOpen)) {
            if (isEnter(key))
                m_scanOpen = false;
            return false;
        }
        m_runReceiver = receiver;
    }
    m_run.push_back(Stroke{key, event.modifiers(), event.text()});
    m_swallowed.push_back(key);
    m_lastStamp = stamp;
    m_lastSeenMs = m_clock.elapsed();
    m_deferralsSeen = DeferredInput::ended();
    m_confirming = false;
    if (isEnter(key)) {
        m_quiet.stop();
        std::vector<Stroke> scan = std::move(m_run);
        m_run.clear();
        QPointer<QWidget> scanReceiver = m_runReceiver;
        m_runReceiver = nullptr;
        const bool persons = scan.size() == 2 && m_slowSecondKey && !m_scanOpen;
        m_slowSecondKey = false;
        if (persons && scanReceiver) {
            // A key and an Enter well apart: a person's answer.
            typePersonsKeys(scanReceiver, scan);
            return true;
        }
        keepOrRefuse(std::move(scan));
    } else {
        m_quiet.start(quietMs());
    }
    return true;
}

// No key followed the run for quietMs(); but the keys of a scan are delivered late when the
// window's thread was busy or an event loop left the input queued, and they may be waiting
// now. The run is over only once the event loop has turned freely, with the input
// delivered, for quietMs() since its last key, and once more after that.
void ScanKeeper::checkQuiet()
{
    if (m_run.empty())
        return;
    const qint64 now = m_clock.elapsed();
    const bool late = now - m_lastSeenMs > quietMs() + lateToleranceMs;
    if (late || DeferredInput::active() || DeferredInput::ended() != m_deferralsSeen) {
        m_lastSeenMs = now;
        m_deferralsSeen = DeferredInput::ended();
        m_confirming = false;
        m_quiet.start(quietMs());
        return;
    }
    if (!m_confirming) {
        m_confirming = true;
        m_lastSeenMs = now - quietMs();
        m_quiet.start(1);
        return;
    }
    endRun();
}

int ScanKeeper::quietMs() const
{
    return m_run.size() == 1 ? firstKeyGapMs : scanGapMs;
}

void ScanKeeper::endRun()
{
    m_quiet.stop();
    m_confirming = false;
    if (m_run.empty())
        return;
    std::vector<Stroke> run = std::move(m_run);
    m_run.clear();
    QPointer<QWidget> receiver = m_runReceiver;
    m_runReceiver = nullptr;
    const bool persons = run.size() == 1 || (run.size() == 2 && m_slowSecondKey);
    m_slowSecondKey = false;
    if (persons && !m_scanOpen && !(receiver && m_target && receiver->window() == m_target)) {
        // A person's keys go where they were sent.
        typePersonsKeys(receiver, run);
        return;
    }
    // A scan without its Enter (its Enter is owed), a piece of one, or a key behind kept scans.
    keepOrRefuse(std::move(run));
    if (!persons)
        m_scanOpen = true;
}

// Each key as it came, while the window that was meant lives (a key may close it).
void ScanKeeper::typePersonsKeys(const QPointer<QWidget> &receiver, const std::vector<Stroke> &keys)
{
    for (const Stroke &stroke : keys)
        if (receiver)
            typeInto(receiver, stroke);
}

void ScanKeeper::keepOrRefuse(std::vector<Stroke> scan)
{
    const bool continuesOpenScan = m_scanOpen;
    if (!scan.empty() && isEnter(scan.back().key))
        m_scanOpen = false;
    if (!m_target && !m_expecting) {
        refuse({std::move(scan)});
        return;
    }
    if (continuesOpenScan && !m_kept.empty() && !isEnter(m_kept.back().back().key))
        m_kept.back().insert(m_kept.back().end(), scan.begin(), scan.end());
    else
        m_kept.push_back(std::move(scan));
    deliverWhenFree();
}

void ScanKeeper::deliverWhenFree()
{
    if (m_kept.empty() || !m_target) {
        m_retry.stop();
        return;
    }
    // A scan typed now may open a dialog of the form (the variation picker) whose loop comes
    // back here: the scans after it wait until it is over.
    if (m_delivering || !m_takesKeys || !m_takesKeys()) {
        if (!m_retry.isActive())
            m_retry.start();
        return;
    }
    m_retry.stop();
    m_delivering = true;
    std::vector<std::vector<Stroke>> kept = std::move(m_kept);
    m_kept.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        for (const Stroke &stroke : kept[i]) {
            if (!m_target) {
                // The form went while the scans were typed: the rest are not in it.
                refuse(std::vector<std::vector<Stroke>>(kept.begin() + std::ptrdiff_t(i), kept.end()));
                m_delivering = false;
                return;
            }
            QWidget *receiver = m_target->focusWidget() ? m_target->focusWidget() : m_target.data();
            typeInto(receiver, stroke);
        }
    }
    m_delivering = false;
    if (!m_kept.empty())
        deliverWhenFree();
}

void ScanKeeper::typeInto(QWidget *receiver, const Stroke &stroke)
{
    std::vector<const QEvent *> &own = ownEvents();
    QPointer<QWidget> alive(receiver);
    QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
    own.push_back(&press);
    QApplication::sendEvent(receiver, &press);
    own.erase(std::find(own.begin(), own.end(), &press));
    if (alive) {
        QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
        own.push_back(&release);
        QApplication::sendEvent(receiver, &release);
        own.erase(std::find(own.begin(), own.end(), &release));
    }
}

void ScanKeeper::targetGone()
{
    std::vector<std::vector<Stroke>> lost = std::move(m_kept);
    m_kept.clear();
    m_retry.stop();
    m_target = nullptr;
    m_takesKeys = nullptr;
    if (!lost.empty())
        refuse(lost);
}

void ScanKeeper::refuse(const std::vector<std::vector<Stroke>> &scans)
{
    std::vector<QString> codes;
    for (const std::vector<Stroke> &scan : scans) {
        QString code;
        for (const Stroke &stroke : scan)
            if (!isEnter(stroke.key))
                code += stroke.text;
        if (!code.isEmpty())  // the lone Enter of a scan refused in pieces
            codes.push_back(code);
    }
    if (!codes.empty() && onRefused)
        onRefused(codes);
}
