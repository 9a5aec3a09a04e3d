#pragma once
// Routes every key typed on the program as the keyboard's model decides (KeyRouting, whose header
// holds the model in one table). Where the capture form takes a code, keys go in as they come,
// in order; elsewhere a scan is told from a person's keys by one sign, kept whole and typed into
// the capture form once it takes codes again, or refused aloud by name where no form will take
// it. A person's keys go, one at a time and in order, to the window holding the keyboard. The
// keys are judged by the window system's timestamps, so how late the event loop delivers them
// does not matter.
// - A scan that waits is shown on the form at once (ScanTarget::showWaitingScans); the same code
//   read again while it waits behind an input is refused aloud, as a person reading again what
//   seemed not read looks like a second unit.
// - Refusals are told (onRefused) after the key that completed them has been handled, never from
//   inside it. The box that tells them opens once the keyboard is still and no input of the
//   capture form is open, so that it takes no key meant for the window under it.
//
// One-line input fields get every key as it comes; in a window whose fields expect no code (the
// settings, the article search) a scan is refused aloud (no capture form takes it while such a
// window holds the keyboard), and the keys the program types itself (the on-screen keyboard)
// always are typing.
#include "scanner/keys/KeyRouting.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QKeyEvent;

// A capture form tells the keeper how its keypad stands (nothing typed, a code, a quantity or a
// price being typed).
class ScanTarget
{
public:
    virtual ~ScanTarget() = default;
    virtual KeyRouting::Form keypadState() const = 0;
    // Set up and not shown yet (its document loading): keys typed meanwhile wait for it.
    virtual bool loading() const { return false; }
    // The codes of the scans kept for the form, oldest first, told whenever they change: a
    // scan that waits is shown at once, never left for the person to think it was not read.
    virtual void showWaitingScans(const std::vector<QString> &) {}
};

class ScanKeeper : public QObject
{
public:
    // The longest a key is held before it is known what it is.
    static constexpr int longestHoldMs = int(KeyRouting::scanGapMs + KeyRouting::stallMs) + 2;
    // No key for this long: the keyboard is still, and a box may open.
    static constexpr int stillMs = 1000;

    // The keeper of the program, installed on the application at first use.
    static ScanKeeper &instance();

    // The capture form that scans belong to from now on; takesKeys answers whether it has
    // the keyboard to itself (shown, active, not waiting on a box of its own). A previous
    // form's kept scans are refused (onRefused); scans kept while a form was expected go to
    // the new one.
    void setTarget(QWidget *form, std::function<bool()> takesKeys);
    QWidget *target() const { return m_target.data(); }
    // A capture form is on its way (a new document was asked for): scans are kept for it
    // until setTarget names it, or refused when setTarget names none.
    void expectTarget();
    // The capture form is leaving (its document is being sent): scans made meanwhile are kept
    // whole, as over a box of the form, until endExpecting refuses them; no form is on its way.
    void keepScansWhileLeaving();
    // The wait for that form is over: scans kept for it and left untyped (no form came) are
    // refused.
    void endExpecting();
    // No form will take the scans kept now (the document they waited for has left): they are
    // refused at once, told to onRefused before this returns, and so is every scan from here
    // on as it is made. Not to be called from inside a key's delivery.
    void refuseKeptScans();
    // The text fields of window expect no code (a server address, a user name, a search):
    // scans typed there are refused aloud. Keys the program types itself (the on-screen keyboard)
    // still go to the field.
    static void refuseScansIn(QWidget *window);
    // Types the kept scans into the form when it takes the keys.
    void deliverWhenFree();
    // Forgets every key held, kept or refused and not told, the form and the keys' clock: as at the
    // program's start (a test case starts so, whatever the one before it left).
    void reset();
    // Codes kept and not yet typed (a run still waiting for its Enter counts).
    int keptScans() const;
    // Whether keys are held or kept: keys not yet told apart, scans kept for the form, or a
    // person's keys not yet handed on.
    bool scanUnderWay() const;
    // No key held and none typed for stillMs, and no input of the capture form open: a box
    // opened now takes no key meant for the window under it.
    bool keyboardStill() const;
    // A code refused aloud, as the keys typed it, and why the keyboard's model refused it.
    struct RefusedCode
    {
        QString code;
        KeyRouting::Why why = KeyRouting::Why::NoForm;
    };
    // Called with the codes of scans that no capture form could take, of keys whose reading
    // was uncertain, and of a person's keys that the window holding the keyboard had no use for.
    std::function<void(const std::vector<RefusedCode> &)> onRefused;
    // Called with the codes of scans refused because a scan of the same code was already waiting
    // behind an input of the form (a quantity, a price, a code typed by hand): a person who
    // reads again what seemed not read and a second unit read on purpose look the same, and
    // neither may double the count unseen. onRefused when unset.
    std::function<void(const std::vector<QString> &)> onRefusedAsRepeat;
    // Whether a code (as typed) is an article of the catalogue; no function: no catalogue. It
    // answers none while the catalogue cannot be asked (a statement of its database is running
    // and lets the window's events through): the decision waits for it.
    std::function<std::optional<bool>(const QString &)> isArticle;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Stroke
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QPointer<QWidget> meant;  // the window it was typed on
    };
    class Screen;
    explicit ScanKeeper(QObject *parent);
    bool keyPress(QWidget *receiver, const QKeyEvent &event);
    // Does what the model says is due, as far as it can now.
    void pump();
    // The model takes a key now: the keys' clock moves to its stamp.
    void noteKeyTaken(const KeyRouting::Key &key);
    // Gives the model a key, and the keys that came while it decided.
    void feed(const KeyRouting::Key &key);
    void act(const KeyRouting::Action &action);
    void typeLine(const std::vector<KeyRouting::Key> &keys);
    void armWake();
    void wake();
    uint64_t now() const;
    void typeInto(QWidget *receiver, const Stroke &stroke);
    void targetGone();
    void tellRefused();
    QString codeOf(const std::vector<KeyRouting::Key> &keys) const;
    void forget(const std::vector<KeyRouting::Key> &keys);
    // Shows the form the scans waiting for it, and refuses a repeated code behind an input.
    void showWaiting();

    QPointer<QWidget> m_target;
    std::function<bool()> m_takesKeys;
    QMetaObject::Connection m_targetGone;
    bool m_expecting = false;
    bool m_leaving = false;  // m_expecting for a form that left, not for one on its way
    std::unique_ptr<Screen> m_screen;
    std::unique_ptr<KeyRouting::Router> m_router;
    std::map<uint64_t, Stroke> m_strokes;  // the keys the model holds, by their id
    uint64_t m_nextId = 1;
    // The keys' clock: the last stamp seen, and when it was seen on the event loop's clock.
    uint64_t m_lastStamp = 0;
    // The latest time the keys' clock is known to have reached with every key typed by then
    // delivered: the stamp of the newest key, or a wake-up that found the input flowing.
    uint64_t m_safeNow = 0;
    qint64 m_lastSeenMs = 0;
    std::optional<qint64> m_lastKeyMs;  // when the last key came, on m_clock
    uint64_t m_deferralsSeen = 0;
    bool m_confirming = false;
    qint64 m_armedAtMs = 0;  // when the wake-up was set, and for how long
    int m_armedForMs = 0;
    QElapsedTimer m_clock;
    std::vector<int> m_swallowed;  // keys whose press was kept: their release is too
    bool m_delivering = false;     // a scan is being typed into the form
    bool m_typed = false;          // a person's key was typed: the next waits for the loop
    bool m_deciding = false;       // the model is deciding: keys that come wait for it
    std::vector<KeyRouting::Key> m_later;
    std::vector<RefusedCode> m_refused;  // codes to be told as refused
    std::vector<QString> m_refusedAsRepeat;
    std::set<uint64_t> m_waitingSeen;  // the scans kept for the form, by their first key's id
    std::set<uint64_t> m_repeats;      // those among them refused already as repeats
    std::vector<QString> m_shownWaiting;
    QTimer m_wake;
    QTimer m_retry;
    QTimer m_nextKey;
    QTimer m_tellRefused;
};
