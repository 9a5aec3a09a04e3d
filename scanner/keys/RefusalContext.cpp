#include "scanner/keys/RefusalContext.h"

#include "scanner/keys/ScanKeeper.h"

#include <QTimer>

namespace {

enum class Phase { None, Open, Sending, Gone };

struct State
{
    Phase phase = Phase::None;
    RefusedDocument document;
    RefusalCause goneAs = RefusalCause::Closed;
    std::function<void(const RefusedDocument &, bool)> onSendEnded;
    QTimer *quiet = nullptr;
    int quietTurns = 0;
    bool searching = false;
};

State &state()
{
    static State value;
    return value;
}

// A gone document stays the cause until the keeper has had nothing under way for two turns of
// the event loop: its refusals are told a turn after the key that completed them.
void watchUntilQuiet()
{
    State &now = state();
    now.quietTurns = 0;
    if (!now.quiet) {
        now.quiet = new QTimer;
        now.quiet->setInterval(50);
        QObject::connect(now.quiet, &QTimer::timeout, [] {
            State &current = state();
            if (current.phase != Phase::Gone || ScanKeeper::instance().scanUnderWay()) {
                current.quietTurns = 0;
                if (current.phase != Phase::Gone)
                    current.quiet->stop();
                return;
            }
            if (++current.quietTurns >= 2) {
                current.phase = Phase::None;
                current.quiet->stop();
            }
        });
    }
    now.quiet->start();
}

}  // namespace

namespace RefusalContext {

void documentOpened(const RefusedDocument &document)
{
    State &now = state();
    now.phase = Phase::Open;
    now.document = document;
}

void sendStarted()
{
    State &now = state();
    if (now.phase == Phase::Open)
        now.phase = Phase::Sending;
}

void sendEnded(const RefusedDocument &document, bool sent)
{
    State &now = state();
    now.document = document;
    now.phase = Phase::Gone;
    now.goneAs = sent ? RefusalCause::Sent : RefusalCause::SendFailed;
    // Its form is still up with the outcome's box: scans made meanwhile are refused once it
    // has closed, and the watch starts then.
    if (now.onSendEnded)
        now.onSendEnded(document, sent);
}

void documentClosed(bool deleted)
{
    State &now = state();
    if (now.phase == Phase::None)
        return;
    if (now.phase == Phase::Sending) {
        sendEnded(now.document, false);
    } else if (now.phase == Phase::Open) {
        now.phase = Phase::Gone;
        now.goneAs = deleted ? RefusalCause::Deleted : RefusalCause::Closed;
    }
    // After a send its outcome stays the cause.
    watchUntilQuiet();
}

void searchShown(bool shown)
{
    state().searching = shown;
}

RefusalCause causeNow(const QString &code)
{
    if (code.size() == 1)
        return RefusalCause::StrayKey;
    return causeNow(KeyRouting::Why::NoForm);
}

RefusalCause causeNow(KeyRouting::Why why)
{
    const State &now = state();
    switch (why) {
    case KeyRouting::Why::Unused: return RefusalCause::StrayKey;
    case KeyRouting::Why::Held: return RefusalCause::HeldKey;
    case KeyRouting::Why::NoForm:
    case KeyRouting::Why::Cut: break;
    }
    if (now.searching)
        return RefusalCause::InSearch;
    switch (now.phase) {
    case Phase::None: return RefusalCause::NoDocument;
    case Phase::Open: return RefusalCause::CutCode;
    case Phase::Sending: return RefusalCause::BeingSent;
    case Phase::Gone: return now.goneAs;
    }
    return RefusalCause::NoDocument;
}

RefusedDocument documentNow()
{
    return state().document;
}

void setOnSendEnded(std::function<void(const RefusedDocument &, bool)> told)
{
    state().onSendEnded = std::move(told);
}

void reset()
{
    State &now = state();
    now.phase = Phase::None;
    now.document = {};
    now.searching = false;
    if (now.quiet)
        now.quiet->stop();
}

}  // namespace RefusalContext
