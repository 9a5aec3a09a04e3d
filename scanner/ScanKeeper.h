#pragma once
// Keeps a barcode scanner's keys for the capture form while something else has the keyboard
// (a question, a wait box, a picker, the form still loading). A keyboard-wedge scanner types
// a whole code in a few milliseconds a key: keys that follow each other faster than
// scanGapMs are a scan. A scan never reaches the window in the way (so its Enter never
// answers a question); it is kept and typed into the capture form, in order, once the form
// takes the keys again. A key on its own is held for scanGapMs and then delivered as it
// came, so a person's keys still answer boxes. Windows whose focus is a text field (the
// article search, one-line inputs) receive scans as typing.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

class ScanKeeper : public QObject
{
public:
    static constexpr int scanGapMs = 40;

    // The keeper of the program, installed on the application at first use.
    static ScanKeeper &instance();

    // The capture form that scans belong to from now on; takesKeys answers whether it has
    // the keyboard to itself (shown, active, not waiting on a box of its own). A previous
    // form's kept keys are refused (onRefused).
    void setTarget(QWidget *form, std::function<bool()> takesKeys);
    QWidget *target() const { return m_target.data(); }
    // Types the kept scans into the form when it takes the keys.
    void deliverWhenFree();
    // Codes kept and not yet typed.
    int keptScans() const;
    // Called with the number of codes that could not be typed because their form went away.
    std::function<void(int)> onRefused;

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
    bool inTheWay(QWidget *receiver) const;
    void holdOrCollect(QWidget *receiver, const QKeyEvent &event);
    void releaseHeld();
    void endScan();
    void typeInto(QWidget *receiver, const Stroke &stroke);
    void targetGone();

    QPointer<QWidget> m_target;
    std::function<bool()> m_takesKeys;
    QMetaObject::Connection m_targetGone;
    // A lone key waiting to see whether more follow.
    QPointer<QWidget> m_heldReceiver;
    std::vector<Stroke> m_held;
    qulonglong m_lastStamp = 0;
    bool m_inScan = false;
    std::vector<std::vector<Stroke>> m_kept;  // whole scans, oldest first
    QTimer m_scanEnd;
    QTimer m_retry;
    bool m_typing = false;
};
