#include "scanner/keys/ScanKeeper.h"

#include "common/DebugLog.h"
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

using KeyRouting::Action;
using KeyRouting::Form;
using KeyRouting::Key;

namespace {

// How late the wake-up may come and still show that the event loop was free meanwhile.
constexpr int lateToleranceMs = 25;

bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Marks the windows whose text fields expect no code.
constexpr const char *refusesScansProperty = "murvexRefusesScans";

bool refusesScans(const QWidget *receiver)
{
    const QWidget *window = receiver ? receiver->window() : nullptr;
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

// The events the keeper types itself, which it lets pass.
std::vector<const QEvent *> &ownEvents()
{
    static std::vector<const QEvent *> events;
    return events;
}

}  // namespace

// The screen as the model asks about it: the capture form, and the window that the newest key
// (or a person's key being handed on) would reach.
class ScanKeeper::Screen : public KeyRouting::Screen
{
public:
    explicit Screen(ScanKeeper &keeper) : m_keeper(keeper) {}

    Form form() const override
    {
        const ScanKeeper &k = m_keeper;
        // A window whose fields expect no code holds the keyboard over the form (the article
        // search): a scan typed there is no line of it, and is refused aloud.
        if (const QWidget *holder = keyboardWidget(); holder && refusesScans(holder) && holder->window() != k.m_target)
            return Form::None;
        if (!k.m_target)
            return k.m_expecting ? (k.m_leaving ? Form::Busy : Form::Expected) : Form::None;
        const auto *target = dynamic_cast<const ScanTarget *>(k.m_target.data());
        // Set up and still loading (a new document's catalogue downloading): on its way.
        if (target && target->loading())
            return Form::Expected;
        if (k.m_delivering || !formHolds())
            return Form::Busy;
        if (target)
            return target->keypadState();
        return Form::Idle;
    }
    // The form has the keyboard to itself, or the keys are typed on it while no box of the
    // program stands in their way.
    bool formHolds() const override
    {
        const ScanKeeper &k = m_keeper;
        if (!k.m_target)
            return false;
        if (k.m_takesKeys && k.m_takesKeys())
            return true;
        return last && last->window() == k.m_target && k.m_target->isVisible() && takesKeysNow(k.m_target);
    }
    bool answersEnter() const override
    {
        const QWidget *holder = keyboardWidget();
        return holder && windowSaysItUsesKey(holder, Vk::Return);
    }
    bool expectsNoCode() const override { return refusesScans(lastReceiver()); }
    bool takesScansAsTyping() const override
    {
        const QWidget *receiver = lastReceiver();
        return receiver && isTextField(receiver) && !refusesScans(receiver);
    }
    bool uses(const Key &key) const override
    {
        if (!key.printable())
            return true;
        const auto stroke = m_keeper.m_strokes.find(key.id);
        if (stroke == m_keeper.m_strokes.end())
            return false;
        const QWidget *receiver = handOverReceiver(stroke->second.meant);
        if (!receiver)
            return false;
        if ((m_keeper.m_target && receiver->window() == m_keeper.m_target) || isTextField(receiver))
            return true;
        return windowUsesKey(receiver, vkFromQtKey(stroke->second.key, stroke->second.modifiers));
    }
    std::optional<bool> isArticle(const std::u32string &code) const override
    {
        if (!m_keeper.isArticle)
            return false;
        return m_keeper.isArticle(QString::fromUcs4(code.data(), qsizetype(code.size())));
    }

    QPointer<QWidget> last;  // the window the newest key was typed on

private:
    const QWidget *lastReceiver() const
    {
        return last ? handOverReceiver(last) : nullptr;
    }
    ScanKeeper &m_keeper;
};

ScanKeeper &ScanKeeper::instance()
{
    static ScanKeeper *keeper = new ScanKeeper(QCoreApplication::instance());
    return *keeper;
}

ScanKeeper::ScanKeeper(QObject *parent)
    : QObject(parent), m_screen(std::make_unique<Screen>(*this)),
      m_router(std::make_unique<KeyRouting::Router>(*m_screen))
{
    m_clock.start();
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, [this] { wake(); });
    // The form takes the keys again when the last box in its way has gone, whatever order
    // the activation and the closing come in: look again now and then while scans wait.
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, [this] { pump(); });
    // A person's next key once the event loop has turned after the one before (the box it
    // answered has closed, its wait is over).
    m_nextKey.setSingleShot(true);
    m_nextKey.setInterval(0);
    connect(&m_nextKey, &QTimer::timeout, this, [this] {
        m_typed = false;
        pump();
    });
    m_tellRefused.setSingleShot(true);
    m_tellRefused.setInterval(0);
    connect(&m_tellRefused, &QTimer::timeout, this, [this] { tellRefused(); });
    QCoreApplication::instance()->installEventFilter(this);
}

void ScanKeeper::setTarget(QWidget *form, std::function<bool()> takesKeys)
{
    if (m_target == form && !m_expecting) {
        m_takesKeys = std::move(takesKeys);
        return;
    }
    if (m_target) {
        disconnect(m_targetGone);
        // The scans it showed waiting are no longer its own.
        if (auto *before = dynamic_cast<ScanTarget *>(m_target.data()); before && !m_shownWaiting.empty())
            before->showWaitingScans({});
    }
    m_shownWaiting.clear();
    const bool expected = m_expecting && !m_leaving;
    m_expecting = false;
    m_leaving = false;
    if (!(expected && form))
        m_router->dropScans();  // scans kept for an earlier form, or for one that did not come
    m_target = form;
    m_takesKeys = std::move(takesKeys);
    if (form)
        m_targetGone = connect(form, &QObject::destroyed, this, [this] { targetGone(); });
    pump();
}

void ScanKeeper::expectTarget()
{
    m_expecting = true;
    m_leaving = false;
}

void ScanKeeper::keepScansWhileLeaving()
{
    m_expecting = true;
    m_leaving = true;
}

void ScanKeeper::endExpecting()
{
    if (!m_expecting)
        return;
    m_expecting = false;
    m_leaving = false;
    if (!m_target)
        m_router->dropScans();
    pump();
}

void ScanKeeper::refuseKeptScans()
{
    endExpecting();
    if (!m_target)
        m_router->dropScans();
    pump();
    m_tellRefused.stop();
    tellRefused();
}

int ScanKeeper::keptScans() const
{
    return m_router->keptScans();
}

bool ScanKeeper::scanUnderWay() const
{
    return m_router->underWay();
}

bool ScanKeeper::keyboardStill() const
{
    if (m_router->holdsKeys())
        return false;
    // An input of the capture form open ("Cant.", a price, a code typed by hand) takes the
    // person's next keys while the form holds the keyboard: a box opened over it would take them
    // instead.
    if (const auto *target = dynamic_cast<const ScanTarget *>(m_target.data());
        target && m_target->isVisible() && m_takesKeys && m_takesKeys()) {
        const Form state = target->keypadState();
        if (state == Form::Quantity || state == Form::Price || state == Form::Code)
            return false;
    }
    return !m_lastKeyMs || m_clock.elapsed() - *m_lastKeyMs >= qint64(stillMs);
}

void ScanKeeper::refuseScansIn(QWidget *window)
{
    window->setProperty(refusesScansProperty, true);
}

void ScanKeeper::deliverWhenFree()
{
    pump();
}

void ScanKeeper::reset()
{
    if (m_target)
        disconnect(m_targetGone);
    m_target = nullptr;
    m_takesKeys = nullptr;
    m_expecting = m_leaving = false;
    m_router = std::make_unique<KeyRouting::Router>(*m_screen);
    m_strokes.clear();
    m_swallowed.clear();
    m_later.clear();
    m_refused.clear();
    m_refusedAsRepeat.clear();
    m_waitingSeen.clear();
    m_repeats.clear();
    m_shownWaiting.clear();
    m_lastKeyMs.reset();
    m_lastStamp = m_safeNow = 0;
    m_typed = m_delivering = m_deciding = m_confirming = false;
    for (QTimer *timer : {&m_wake, &m_retry, &m_nextKey, &m_tellRefused})
        timer->stop();
}

bool ScanKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched == m_target) {
        QTimer::singleShot(0, this, [this] { pump(); });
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

bool ScanKeeper::keyPress(QWidget *receiver, const QKeyEvent &event)
{
    const int code = event.key();
    if (isModifierKey(code))
        return false;
    m_lastKeyMs = m_clock.elapsed();
    // Not from the window system: the on-screen keyboard typing into the field.
    if (!event.spontaneous() && refusesScans(receiver))
        return false;
    Key key;
    key.key = code;
    key.enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    const QString text = event.text();
    const bool withCommand = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!key.enter && !withCommand && !text.isEmpty() && text.at(0).isPrint())
        key.character = text.toUcs4().value(0);
    key.stamp = event.timestamp();
    key.repeat = event.isAutoRepeat();
    if (key.repeat && !m_router->isHeldRepeat(key))
        key.repeat = false;  // a scanner's doubled character, which the window system marks so
    m_screen->last = receiver;
    // With nothing held or waiting, keys that need no judging go as they came: every key where
    // the capture form takes codes or a field takes them as typing, and keys no scanner types
    // (Esc on a download's box is meant for that box, whatever waits for the form).
    const Form form = m_screen->form();
    const bool formTakesCodes = (form == Form::Idle || form == Form::Code) && m_screen->formHolds();
    if ((!scanUnderWay() && ((formTakesCodes && !key.repeat) || m_screen->takesScansAsTyping())) ||
        (!key.runKey() && !key.repeat && !m_router->holdsKeys())) {
        m_router->passed(key);  // a held key's repeats are told by what came before them
        return false;
    }
    key.id = m_nextId++;
    m_strokes[key.id] = Stroke{code, event.modifiers(), text, receiver};
    m_swallowed.push_back(code);
    noteKeyTaken(key);
    if (m_deciding) {
        // Come while the model was deciding (asking the catalogue let the events through):
        // it takes the key once it has decided.
        m_later.push_back(key);
        return true;
    }
    feed(key);
    pump();
    return true;
}

// The keys' clock reaches the stamp of a key the model takes now, with every key typed by then
// delivered.
void ScanKeeper::noteKeyTaken(const Key &key)
{
    m_lastStamp = key.stamp;
    m_safeNow = key.stamp;
    m_lastSeenMs = m_clock.elapsed();
    m_deferralsSeen = DeferredInput::ended();
    m_confirming = false;
}

void ScanKeeper::feed(const Key &key)
{
    m_deciding = true;
    m_router->key(key);
    m_deciding = false;
    while (!m_later.empty()) {
        const Key later = m_later.front();
        m_later.erase(m_later.begin());
        m_deciding = true;
        m_router->key(later);
        m_deciding = false;
    }
}

uint64_t ScanKeeper::now() const
{
    return m_lastStamp + uint64_t(std::max<qint64>(0, m_clock.elapsed() - m_lastSeenMs));
}

void ScanKeeper::pump()
{
    if (m_deciding)
        return;
    for (;;) {
        m_deciding = true;
        const std::optional<Action> action = m_router->next(m_safeNow, !m_typed);
        m_deciding = false;
        if (!m_later.empty()) {
            const Key first = m_later.front();
            m_later.erase(m_later.begin());
            feed(first);
        }
        if (!action)
            break;
        act(*action);
    }
    showWaiting();
    // Scans wait for the form, or a person's key for the loop to turn.
    const bool waiting = m_router->underWay() && !m_router->holdsKeys();
    if (waiting && m_target) {
        if (!m_retry.isActive())
            m_retry.start();
    } else {
        m_retry.stop();
    }
    armWake();
}

void ScanKeeper::act(const Action &action)
{
    switch (action.kind) {
    case Action::Type: {
        const auto stroke = m_strokes.find(action.keys.front().id);
        if (stroke != m_strokes.end()) {
            const Stroke typed = stroke->second;
            m_strokes.erase(stroke);
            m_typed = true;
            m_nextKey.start();
            QWidget *receiver = handOverReceiver(typed.meant);
            // Typed for the capture form while it was on its way: into that form.
            if (action.toForm && m_target)
                receiver = m_target->focusWidget() ? m_target->focusWidget() : m_target.data();
            if (receiver)
                typeInto(receiver, typed);
        }
        break;
    }
    case Action::Line:
        if (m_repeats.erase(action.keys.front().id)) {
            forget(action.keys);  // refused as a repeat already
            break;
        }
        typeLine(action.keys);
        break;
    case Action::Refuse:
        if (m_repeats.erase(action.keys.front().id)) {
            forget(action.keys);
            break;
        }
        if (const QString code = codeOf(action.keys); !code.isEmpty()) {
            m_refused.push_back({code, action.why});
            m_tellRefused.start();
            // The keys' stamps, for whoever follows the program from outside: why timing could
            // not tell is in their gaps.
            std::string gaps;
            for (size_t i = 1; i < action.keys.size(); ++i)
                gaps += " " + std::to_string(action.keys[i].stamp - std::min(action.keys[i].stamp, action.keys[i - 1].stamp));
            debugLog("Refused keys (" + std::to_string(int(action.why)) + ") " + code.toStdString() + ", gaps:" + gaps);
        }
        forget(action.keys);
        break;
    }
}

void ScanKeeper::typeLine(const std::vector<Key> &keys)
{
    // A scan typed now may open a dialog of the form (the variation picker) whose loop comes
    // back here: the scans after it wait until it is over (the form is busy meanwhile).
    m_delivering = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!m_target) {
            // The form went while the scan was typed: the rest is not in it.
            const std::vector<Key> rest(keys.begin() + std::ptrdiff_t(i), keys.end());
            if (const QString code = codeOf(rest); !code.isEmpty()) {
                m_refused.push_back({code, KeyRouting::Why::NoForm});
                m_tellRefused.start();
            }
            forget(rest);
            break;
        }
        const auto stroke = m_strokes.find(keys[i].id);
        if (stroke == m_strokes.end())
            continue;
        const Stroke typed = stroke->second;
        m_strokes.erase(stroke);
        QWidget *receiver = m_target->focusWidget() ? m_target->focusWidget() : m_target.data();
        typeInto(receiver, typed);
    }
    m_delivering = false;
}

QString ScanKeeper::codeOf(const std::vector<Key> &keys) const
{
    QString code;
    for (const Key &key : keys)
        if (key.printable()) {
            const auto stroke = m_strokes.find(key.id);
            code += stroke != m_strokes.end() ? stroke->second.text : QString::fromUcs4(&key.character, 1);
        }
    return code;
}

void ScanKeeper::forget(const std::vector<Key> &keys)
{
    for (const Key &key : keys)
        m_strokes.erase(key.id);
}

void ScanKeeper::showWaiting()
{
    auto *target = dynamic_cast<ScanTarget *>(m_target.data());
    const Form state = target && !m_delivering ? target->keypadState() : Form::Busy;
    const bool behindInput = state == Form::Quantity || state == Form::Price || state == Form::Code;
    std::set<uint64_t> kept;
    std::vector<QString> waiting;
    for (const std::vector<Key> &scan : m_router->scans()) {
        const uint64_t id = scan.front().id;
        kept.insert(id);
        if (m_repeats.count(id))
            continue;
        const QString code = codeOf(scan);
        // Newly kept behind an input while the same code already waits there: refused aloud.
        if (!m_waitingSeen.count(id) && behindInput && std::find(waiting.begin(), waiting.end(), code) != waiting.end()) {
            m_repeats.insert(id);
            m_refusedAsRepeat.push_back(code);
            m_tellRefused.start();
            continue;
        }
        waiting.push_back(code);
    }
    m_waitingSeen = std::move(kept);
    for (auto repeat = m_repeats.begin(); repeat != m_repeats.end();)
        repeat = m_waitingSeen.count(*repeat) ? std::next(repeat) : m_repeats.erase(repeat);
    if (waiting == m_shownWaiting)
        return;
    m_shownWaiting = waiting;
    if (target)
        target->showWaitingScans(waiting);
}

void ScanKeeper::armWake()
{
    const std::optional<uint64_t> at = m_router->wakeAt();
    if (!at) {
        m_wake.stop();
        return;
    }
    const uint64_t current = std::max(now(), m_safeNow);
    m_armedAtMs = m_clock.elapsed();
    m_armedForMs = int(std::min<uint64_t>(*at > current ? *at - current : 0, uint64_t(longestHoldMs))) + 1;
    m_wake.start(m_armedForMs);
}

// A hold is over; but the keys of a scan are delivered late when the window's thread was busy
// or an event loop left the input queued, and they may be waiting now. The keys' clock moves
// on only while the event loop turns freely with the input delivered, and the decision is
// taken once more after that.
void ScanKeeper::wake()
{
    const qint64 elapsed = m_clock.elapsed();
    const bool late = elapsed - m_armedAtMs > m_armedForMs + lateToleranceMs;
    if (late || DeferredInput::active() || DeferredInput::ended() != m_deferralsSeen) {
        // The wait did not count: what is queued may still follow.
        m_lastSeenMs += elapsed - m_armedAtMs;
        m_deferralsSeen = DeferredInput::ended();
        m_confirming = false;
        armWake();
        return;
    }
    if (!m_confirming) {
        m_confirming = true;
        m_armedAtMs = elapsed;
        m_armedForMs = 1;
        m_wake.start(1);
        return;
    }
    m_confirming = false;
    m_safeNow = std::max(m_safeNow, now());
    pump();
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
    m_shownWaiting.clear();
    if (!m_expecting)
        m_router->dropScans();
    QTimer::singleShot(0, this, [this] { pump(); });
}

// Told once the key that completed them has been handled: the message's own waiting loop
// never runs inside a key's delivery.
void ScanKeeper::tellRefused()
{
    std::vector<RefusedCode> codes = std::move(m_refused);
    m_refused.clear();
    std::vector<QString> repeats = std::move(m_refusedAsRepeat);
    m_refusedAsRepeat.clear();
    if (!codes.empty() && onRefused)
        onRefused(codes);
    if (!repeats.empty()) {
        if (onRefusedAsRepeat) {
            onRefusedAsRepeat(repeats);
        } else if (onRefused) {
            std::vector<RefusedCode> told;
            for (const QString &code : repeats)
                told.push_back({code, KeyRouting::Why::NoForm});
            onRefused(told);
        }
    }
}
