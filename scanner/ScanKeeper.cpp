#include "scanner/ScanKeeper.h"

#include "common/DeferredInput.h"
#include "kit/VirtualKeys.h"
#include "touch/KeyUse.h"
#include "touch/StrayKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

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

// Marks the windows whose text fields expect no code.
constexpr const char *refusesScansProperty = "murvexRefusesScans";

bool refusesScans(const QWidget *receiver)
{
    const QWidget *window = receiver->window();
    return window && window->property(refusesScansProperty).toBool();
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
bool scannerKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return isEnter(key) || (!text.isEmpty() && text.at(0).isPrint());
}

QWidget *widgetOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// The widget a key typed now would reach: the focus of the window that holds the keyboard.
QWidget *keyboardWidget()
{
    QWidget *window = widgetOf(StrayKeys::keyboardHolder());
    if (!window)
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

bool takesKeysNow(const QWidget *widget)
{
    const QWindow *window = widget->window()->windowHandle();
    return window && StrayKeys::takesKeys(window);
}

// Where a person's key typed on meant goes when it is handed on: that window while it still
// takes keys, else the one that holds the keyboard now (the box it answered has closed).
QWidget *handOverReceiver(const QPointer<QWidget> &meant)
{
    if (meant && takesKeysNow(meant))
        return meant;
    if (QWidget *holder = keyboardWidget())
        return holder;
    return meant;  // no window of the program shows
}

// A gap after the first key many times the run's usual gap (the median of the later ones):
// a person's key, then a scanner's. Needs two later gaps to know the usual one.
bool firstKeyStandsApart(std::vector<qulonglong> stamps, qulonglong leadFactor, qulonglong leadMs)
{
    if (stamps.size() < 4)
        return false;
    const qulonglong first = stamps[1] - stamps[0];
    std::vector<qulonglong> later;
    for (size_t i = 2; i < stamps.size(); ++i)
        later.push_back(stamps[i] - stamps[i - 1]);
    std::nth_element(later.begin(), later.begin() + std::ptrdiff_t(later.size() / 2), later.end());
    const qulonglong usual = std::max<qulonglong>(later[later.size() / 2], 1);
    return first >= leadMs && first >= leadFactor * usual;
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
    m_openScan.setSingleShot(true);
    connect(&m_openScan, &QTimer::timeout, this, [this] { checkOpenScan(); });
    // The form takes the keys again when the last box in its way has gone, whatever order
    // the activation and the closing come in: look again now and then while scans wait.
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, [this] { deliverWhenFree(); });
    // A person's next key once the event loop has turned after the one before (the box it
    // answered has closed, its wait is over).
    m_nextPersonsKey.setSingleShot(true);
    m_nextPersonsKey.setInterval(0);
    connect(&m_nextPersonsKey, &QTimer::timeout, this, [this] { handOverNext(); });
    m_tellRefused.setSingleShot(true);
    m_tellRefused.setInterval(0);
    connect(&m_tellRefused, &QTimer::timeout, this, [this] { tellRefused(); });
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
    return !m_run.empty() || !m_kept.empty() || !m_persons.empty();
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

void ScanKeeper::refuseScansIn(QWidget *window)
{
    window->setProperty(refusesScansProperty, true);
}

bool ScanKeeper::onTarget(const QWidget *receiver) const
{
    return m_target && receiver && receiver->window() == m_target;
}

// Keys that go where they were sent: typing in a text field, keys on the capture form when
// nothing kept for it waits, and an Enter on its own, which closes no scan (unless a scan kept
// without its Enter is waiting for it).
bool ScanKeeper::takenAsTyping(QWidget *receiver) const
{
    return isTextField(receiver) && !refusesScans(receiver);
}

bool ScanKeeper::passesAsItCame(QWidget *receiver, int key) const
{
    if (takenAsTyping(receiver))
        return true;
    if (onTarget(receiver))
        return m_kept.empty();
    return isEnter(key) && !m_scanOpen;
}

bool ScanKeeper::keyPress(QWidget *receiver, const QKeyEvent &event)
{
    const int key = event.key();
    if (isModifierKey(key))
        return false;
    // Not from the window system: the on-screen keyboard typing into the field.
    if (!event.spontaneous() && refusesScans(receiver))
        return false;
    const Stroke stroke{key, event.modifiers(), event.text(), event.timestamp()};
    if (!scannerKey(key, event.modifiers(), event.text())) {
        // A person's key: what was typed before it comes first.
        endRun();
        if (m_persons.empty())
            return false;
        handOver({stroke}, receiver);
        m_swallowed.push_back(key);
        return true;
    }
    const bool follows = !m_run.empty() && stroke.stamp >= m_run.back().stamp &&
                         stroke.stamp - m_run.back().stamp <= qulonglong(quietMs());
    if (!follows)
        endRun();
    if (m_run.empty()) {
        if (onTarget(receiver) && !m_kept.empty())
            deliverWhenFree();
        if (passesAsItCame(receiver, key)) {
            if (isEnter(key)) {
                m_scanOpen = false;
                m_openScan.stop();
            }
            if (m_persons.empty())
                return false;
            // Behind the person's keys still to be handed on.
            handOver({stroke}, receiver);
            m_swallowed.push_back(key);
            return true;
        }
        m_runReceiver = receiver;
    }
    m_run.push_back(stroke);
    m_swallowed.push_back(key);
    m_lastSeenMs = m_clock.elapsed();
    m_deferralsSeen = DeferredInput::ended();
    m_confirming = false;
    if (m_scanOpen) {
        m_openDeferrals = m_deferralsSeen;
        m_openScan.start(openScanMs);
    }
    if (isEnter(key)) {
        m_quiet.stop();
        std::vector<Stroke> run = std::move(m_run);
        m_run.clear();
        const QPointer<QWidget> runReceiver = m_runReceiver;
        m_runReceiver = nullptr;
        settleRun(std::move(run), runReceiver);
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
    const QPointer<QWidget> receiver = m_runReceiver;
    m_runReceiver = nullptr;
    settleRun(std::move(run), receiver);
}

void ScanKeeper::settleRun(std::vector<Stroke> run, const QPointer<QWidget> &receiver)
{
    const bool closed = isEnter(run.back().key);
    const bool slowSecond = run.size() >= 2 && run[1].stamp - run[0].stamp > qulonglong(scanGapMs);
    if (!m_scanOpen && (run.size() == 1 || (run.size() == 2 && slowSecond))) {
        if (m_persons.empty() && !usedWhereItGoes(run.front(), receiver)) {
            // Of no use where it would go: the start of a scan whose next keys are late.
            keep(std::move(run), !closed);
            return;
        }
        handOver(run, receiver);
        return;
    }
    if (!m_scanOpen && receiver) {
        std::vector<qulonglong> stamps;
        for (const Stroke &stroke : run)
            stamps.push_back(stroke.stamp);
        const Stroke &first = run.front();
        if (firstKeyStandsApart(stamps, personsLeadFactor, personsLeadMs) &&
            windowSaysItUsesKey(receiver, vkFromQtKey(first.key, first.modifiers))) {
            // A person's answer to the box, and a scan right behind it.
            handOver({first}, receiver);
            run.erase(run.begin());
        }
    }
    // A scan, or a piece of one cut by a pause of the scanner (its Enter is owed).
    keep(std::move(run), !closed);
}

bool ScanKeeper::usedWhereItGoes(const Stroke &stroke, const QPointer<QWidget> &meant) const
{
    const QWidget *receiver = handOverReceiver(meant);
    if (!receiver)
        return false;
    if (onTarget(receiver) || isTextField(receiver) || !scannerKey(stroke.key, stroke.modifiers, stroke.text))
        return true;
    return windowUsesKey(receiver, vkFromQtKey(stroke.key, stroke.modifiers));
}

void ScanKeeper::handOver(const std::vector<Stroke> &keys, const QPointer<QWidget> &meant)
{
    for (const Stroke &stroke : keys)
        m_persons.push_back(PersonsKey{stroke, meant});
    if (!m_handingOver)
        m_nextPersonsKey.start();
}

// A person's key, once the one before it has been handled: to the form's way when the form
// holds the keyboard (after what was kept for it), kept as the start of a scan where it is
// of no use, else to the window that holds the keyboard.
void ScanKeeper::handOverNext()
{
    if (m_handingOver || m_persons.empty())
        return;
    const PersonsKey next = m_persons.front();
    m_persons.erase(m_persons.begin());
    m_handingOver = true;
    QWidget *receiver = handOverReceiver(next.meant);
    if (receiver && onTarget(receiver) && !isTextField(receiver)) {
        if (m_kept.empty() && !m_delivering && m_takesKeys && m_takesKeys())
            typeInto(receiver, next.stroke);
        else
            m_kept.push_back(Kept{{next.stroke}, false});
    } else if (!usedWhereItGoes(next.stroke, next.meant)) {
        keep({next.stroke}, !isEnter(next.stroke.key));
    } else {
        typeInto(receiver, next.stroke);
    }
    m_handingOver = false;
    if (!m_persons.empty())
        m_nextPersonsKey.start();
    else
        deliverWhenFree();
}

void ScanKeeper::keep(std::vector<Stroke> keys, bool open)
{
    if (m_scanOpen && !m_kept.empty() && m_kept.back().open) {
        m_kept.back().keys.insert(m_kept.back().keys.end(), keys.begin(), keys.end());
        m_kept.back().open = open;
    } else {
        m_kept.push_back(Kept{std::move(keys), open});
    }
    m_scanOpen = open;
    if (open) {
        m_openDeferrals = DeferredInput::ended();
        m_openScan.start(openScanMs);
    } else {
        m_openScan.stop();
    }
    if (!m_target && !m_expecting)
        refuseClosedScans();
    else
        deliverWhenFree();
}

// No capture form to take them: whole scans are refused; a scan still open waits for the rest
// of its code, so that it is refused whole.
void ScanKeeper::refuseClosedScans()
{
    std::vector<Kept> closed;
    std::vector<Kept> open;
    for (Kept &kept : m_kept)
        (kept.open ? open : closed).push_back(std::move(kept));
    m_kept = std::move(open);
    if (!closed.empty())
        refuse(closed);
}

// An open scan that got no key for openScanMs, the event loop free meanwhile: no more of it
// comes, and what is left of it here is refused.
void ScanKeeper::checkOpenScan()
{
    if (!m_scanOpen)
        return;
    if (!m_run.empty() || DeferredInput::active() || DeferredInput::ended() != m_openDeferrals) {
        m_openDeferrals = DeferredInput::ended();
        m_openScan.start(openScanMs);
        return;
    }
    m_scanOpen = false;
    if (!m_kept.empty() && m_kept.back().open) {
        const Kept piece = std::move(m_kept.back());
        m_kept.pop_back();
        refuse({piece});
    }
}

void ScanKeeper::deliverWhenFree()
{
    if (m_kept.empty() || !m_target) {
        m_retry.stop();
        return;
    }
    // A scan typed now may open a dialog of the form (the variation picker) whose loop comes
    // back here: the scans after it wait until it is over. A person's keys handed on first.
    if (m_delivering || !m_persons.empty() || !m_takesKeys || !m_takesKeys()) {
        if (!m_retry.isActive())
            m_retry.start();
        return;
    }
    m_retry.stop();
    m_delivering = true;
    std::vector<Kept> kept = std::move(m_kept);
    m_kept.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        for (const Stroke &stroke : kept[i].keys) {
            if (!m_target) {
                // The form went while the scans were typed: the rest are not in it.
                refuse(std::vector<Kept>(kept.begin() + std::ptrdiff_t(i), kept.end()));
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
    m_retry.stop();
    m_target = nullptr;
    m_takesKeys = nullptr;
    if (!m_expecting)
        refuseClosedScans();
}

void ScanKeeper::refuse(const std::vector<Kept> &scans)
{
    for (const Kept &scan : scans) {
        QString code;
        for (const Stroke &stroke : scan.keys)
            if (!isEnter(stroke.key) && !stroke.text.isEmpty() && stroke.text.at(0).isPrint())
                code += stroke.text;
        if (!code.isEmpty())  // a lone Enter, a person's Esc
            m_refused.push_back(code);
    }
    if (!m_refused.empty())
        m_tellRefused.start();
}

// Told once the key that completed them has been handled: the message's own waiting loop
// never runs inside a key's delivery.
void ScanKeeper::tellRefused()
{
    std::vector<QString> codes = std::move(m_refused);
    m_refused.clear();
    if (!codes.empty() && onRefused)
        onRefused(codes);
}
