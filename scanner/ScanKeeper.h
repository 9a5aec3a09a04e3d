#pragma once
// Keeps a barcode scanner's keys for the capture form while something else has the keyboard
// (a question, a wait box, a picker, the form still loading, no form at all), and hands a
// person's keys on one at a time. The rules:
//
// - Runs. A keyboard-wedge scanner types a whole code a few milliseconds a key (some 30 ms)
//   and closes it with Enter. Keys whose timestamps (the window system's, taken as they were
//   typed) follow each other within scanGapMs are one run (within firstKeyGapMs after its
//   first key). How late the keys are delivered does not matter: a busy window thread or an
//   event loop that leaves the input queued neither cuts nor glues runs.
// - Scans. A run closed by its Enter is a scan. It never reaches the window in the way (its
//   Enter never answers a question): it is kept and typed into the capture form, in order,
//   once the form takes the keys again. Keys typed on the form itself while scans kept for
//   it wait go behind them.
// - Open scans. A run cut by a pause of the scanner before its Enter keeps the scan open:
//   every scanner key after it, a lone key or a lone Enter too, belongs to it up to its Enter.
//   When no key comes for openScanMs the scan is over: what was kept of it and not typed into
//   the form is refused aloud.
// - A person's keys. A lone key, or two keys with the second after the first key's longer gap,
//   are a person's. They are handed on one at a time, each once the one before has been
//   handled, to the window that holds the keyboard then (the window they were typed on while
//   it still takes keys): the `n` that closes a question and the digit after it reach the
//   question and then the form. On the capture form they go behind the scans kept for it.
//   Keys typed while a person's keys wait to be handed on go behind them.
// - A key nobody has a use for. A person's key that the window it would reach cannot use (a
//   wait box has only its button, KeyUse) is never dropped: it is taken as the first key of a
//   scan whose next keys are late, and refused aloud if no scan follows.
// - A key before a scan. A run whose first gap is many times the gaps after it, on a box that
//   has a use for its first key, is a person's key followed by a scan: the key goes to the
//   box, the rest is a scan.
// - Refusals. Scans that no capture form can take are refused aloud (onRefused) with their
//   whole codes: an open scan waits for the rest of its code first. They are told after the
//   key that completed them has been handled, never from inside it.
//
// Windows whose focus is a text field (the article search, one-line inputs) receive scans as
// typing, unless their fields expect no code (the settings): there a scan is kept or refused
// as on any other window.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;

class ScanKeeper : public QObject
{
public:
    static constexpr int scanGapMs = 40;
    // A scanner slowed down after its first key (the window system busy as the scan began)
    // may leave a longer gap there; a person's lone key waits this long for a second.
    static constexpr int firstKeyGapMs = 3 * scanGapMs;
    // An open scan that gets no key for this long is over.
    static constexpr int openScanMs = 1000;
    // A run's first key is a person's when the gap after it is at least this many times the
    // run's usual gap, and at least personsLeadMs.
    static constexpr int personsLeadFactor = 5;
    static constexpr int personsLeadMs = 20;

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
    // The wait for that form is over: scans kept for it and left untyped (no form came) are
    // refused.
    void endExpecting();
    // The text fields of window expect no code (a server address, a user name): scans typed
    // there are kept or refused. Keys the program types itself (the on-screen keyboard)
    // still go to the field.
    static void refuseScansIn(QWidget *window);
    // Types the kept scans into the form when it takes the keys.
    void deliverWhenFree();
    // Codes kept and not yet typed (a scan still being typed counts).
    int keptScans() const;
    // Whether keys of a scan are being typed or kept: keys waiting to be told apart, a scan
    // without its Enter yet, scans kept for the form, or a person's keys not yet handed on.
    bool scanUnderWay() const;
    // Called with the codes (as the keys typed them) of scans that no capture form could take.
    std::function<void(const std::vector<QString> &)> onRefused;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Stroke
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        qulonglong stamp = 0;
    };
    // Keys kept for the form: a whole scan, a person's key, or a scan still open (its Enter owed).
    struct Kept
    {
        std::vector<Stroke> keys;
        bool open = false;
    };
    struct PersonsKey
    {
        Stroke stroke;
        QPointer<QWidget> meant;  // the window it was typed on
    };
    explicit ScanKeeper(QObject *parent);
    bool onTarget(const QWidget *receiver) const;
    bool takenAsTyping(QWidget *receiver) const;
    bool passesAsItCame(QWidget *receiver, int key) const;
    bool keyPress(QWidget *receiver, const QKeyEvent &event);
    // The keys collected so far are all there is of them.
    void endRun();
    // What a run is, once it has its Enter or has ended without one.
    void settleRun(std::vector<Stroke> run, const QPointer<QWidget> &receiver);
    bool usedWhereItGoes(const Stroke &stroke, const QPointer<QWidget> &meant) const;
    // Keeps keys for the form (open: a piece of a scan whose Enter is owed), or refuses whole
    // scans when no form is there to take them.
    void keep(std::vector<Stroke> keys, bool open);
    void refuseClosedScans();
    void checkQuiet();
    void checkOpenScan();
    // How long the run waits for its next key: longer after its first.
    int quietMs() const;
    void handOver(const std::vector<Stroke> &keys, const QPointer<QWidget> &meant);
    void handOverNext();
    void typeInto(QWidget *receiver, const Stroke &stroke);
    void targetGone();
    void refuse(const std::vector<Kept> &scans);
    void tellRefused();

    QPointer<QWidget> m_target;
    std::function<bool()> m_takesKeys;
    QMetaObject::Connection m_targetGone;
    bool m_expecting = false;
    // The keys of the run being typed and the window the first of them was meant for.
    std::vector<Stroke> m_run;
    QPointer<QWidget> m_runReceiver;
    // When the last key was seen, on the event loop's clock, and the count of loops that left
    // the input queued which had ended by then.
    qint64 m_lastSeenMs = 0;
    uint64_t m_deferralsSeen = 0;
    bool m_confirming = false;
    // Keys of a scan were kept without its Enter: every scanner key after them belongs to that
    // scan up to its Enter, or until no key comes for openScanMs.
    bool m_scanOpen = false;
    QElapsedTimer m_clock;
    uint64_t m_openDeferrals = 0;
    std::vector<Kept> m_kept;                 // oldest first
    std::vector<int> m_swallowed;             // keys whose press was kept: their release is too
    std::vector<PersonsKey> m_persons;        // a person's keys still to be handed on, in order
    bool m_handingOver = false;
    std::vector<QString> m_refused;           // codes to be told as refused
    QTimer m_quiet;
    QTimer m_openScan;
    QTimer m_retry;
    QTimer m_nextPersonsKey;
    QTimer m_tellRefused;
    bool m_delivering = false;
};
