#pragma once
// Keeps a barcode scanner's keys for the capture form while something else has the keyboard
// (a question, a wait box, a picker, the form still loading, no form at all). A
// keyboard-wedge scanner types a whole code in a few milliseconds a key and closes it with
// Enter: keys whose timestamps (the window system's, taken as they were typed) follow each
// other within scanGapMs are one scan (within firstKeyGapMs after its first key), and the
// scan ends with its Enter; keys after a longer pause inside a scan still belong to it up to
// its Enter. How late the keys are delivered does not matter: a busy window thread or an
// event loop that leaves the input queued neither cuts nor glues scans. A scan never reaches
// the window in the way (so its Enter never answers a question); it is kept and typed into
// the capture form, in order, once the form takes the keys again. A scan that no capture
// form can take is refused aloud (onRefused). A key on its own (a person's) is held until it
// is plain that no key of a scan follows it, then delivered as it came, so a person's keys
// still answer boxes. Windows whose focus is a text field (the article search, one-line
// inputs) receive scans as typing.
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
    // Types the kept scans into the form when it takes the keys.
    void deliverWhenFree();
    // Codes kept and not yet typed (a scan still being typed counts).
    int keptScans() const;
    // Whether keys of a scan are being typed or kept: keys waiting to be told apart, a scan
    // without its Enter yet, or scans kept for the form.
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
    };
    explicit ScanKeeper(QObject *parent);
    bool takenAsTyping(QWidget *receiver) const;
    bool keyPress(QWidget *receiver, const QKeyEvent &event);
    // The keys collected so far are all there is of them: a lone key goes to its receiver,
    // more keys are a scan without its Enter.
    void endRun();
    void keepOrRefuse(std::vector<Stroke> scan);
    void lookAgainLater();
    void checkQuiet();
    // How long the run waits for its next key: longer after its first.
    int quietMs() const;
    void typeInto(QWidget *receiver, const Stroke &stroke);
    void typePersonsKeys(const QPointer<QWidget> &receiver, const std::vector<Stroke> &keys);
    void targetGone();
    void refuse(const std::vector<std::vector<Stroke>> &scans);

    QPointer<QWidget> m_target;
    std::function<bool()> m_takesKeys;
    QMetaObject::Connection m_targetGone;
    bool m_expecting = false;
    // The keys of the run being typed: one key that may be a person's, or a scan without its
    // Enter yet; and the window the first of them was meant for.
    std::vector<Stroke> m_run;
    QPointer<QWidget> m_runReceiver;
    qulonglong m_lastStamp = 0;
    // When the last key of the run was seen, on the event loop's clock, and the count of
    // loops that left the input queued which had ended by then.
    qint64 m_lastSeenMs = 0;
    uint64_t m_deferralsSeen = 0;
    bool m_confirming = false;
    // Keys of a scan were kept without its Enter (the scanner paused longer than scanGapMs):
    // every scanner key after them, a lone key or a lone Enter too, belongs to that scan up
    // to its Enter.
    bool m_scanOpen = false;
    // The run's second key came after the first key's longer gap: two keys alone are a
    // person's, not a scan.
    bool m_slowSecondKey = false;
    QElapsedTimer m_clock;
    std::vector<std::vector<Stroke>> m_kept;  // whole scans, oldest first
    std::vector<int> m_swallowed;             // keys whose press was kept: their release is too
    QTimer m_quiet;
    QTimer m_retry;
    bool m_delivering = false;
};
