#include "scanner/keys/RefusedScans.h"

#include "common/Ansi.h"
#include "common/DebugLog.h"
#include "common/RotatingLog.h"
#include "kit/Application.h"
#include "kit/ModalLoop.h"
#include "scanner/keys/RefusalBox.h"
#include "scanner/keys/RefusalContext.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/Tecla.h"

#include <cstdio>
#include "scanner/WaveSounds.h"
#include "touch/MetroMsgProcedures.h"

#include <QPointer>
#include <QTimer>

namespace {

struct Notice
{
    QPointer<RefusalBox> box;
    bool opening = false;  // the box is being shown (its show may let other events run)
    // Codes refused while someone typed: the box opens once the keyboard is still, so that it
    // takes none of the keys being typed.
    QTimer *untilStill = nullptr;
    std::vector<RefusalGroup> groups;  // what the box on screen tells
    std::string lead;                  // told above the codes: the outcome of a send
    bool gathering = false;            // codes are being collected for a box about to open
    int total = 0;
};

Notice &notice()
{
    static Notice state;
    return state;
}

void debugTold(const RefusalNoticeText &text)
{
    std::string line = text.heading;
    for (const RefusalNoticeText::Row &row : text.rows)
        line += (row.cause ? " | " : " ") + row.text;
    debugLog(line);
}

bool boxUp()
{
    const Notice &state = notice();
    return state.box && (state.opening || state.box->isVisible());
}

bool waitingForStill()
{
    const Notice &state = notice();
    return state.untilStill && state.untilStill->isActive();
}

// Codes are being told: the box is up, about to open, or opens once the keyboard is still.
bool telling()
{
    return boxUp() || waitingForStill() || notice().gathering;
}

void tellGroups(bool atOnce = false);

void openWhenStill()
{
    Notice &state = notice();
    if (!state.untilStill) {
        state.untilStill = new QTimer;
        state.untilStill->setInterval(100);
        QObject::connect(state.untilStill, &QTimer::timeout, [] {
            if (!ScanKeeper::instance().keyboardStill())
                return;
            notice().untilStill->stop();
            tellGroups();
        });
    }
    if (!state.untilStill->isActive())
        state.untilStill->start();
}

// The box tells the groups again: opened when none is up, the same box grown otherwise. A
// box that answers what the person asked for (atOnce) does not wait for the keyboard.
void tellGroups(bool atOnce)
{
    Notice &state = notice();
    if (state.gathering)
        return;
    RefusalNoticeText text = refusalNoticeText(state.groups);
    if (!state.lead.empty())
        text.heading = text.heading.empty() ? state.lead : state.lead + "\n\n" + text.heading;
    if (boxUp()) {
        debugTold(text);
        state.box->tell(text);
        return;
    }
    if (!atOnce && !ScanKeeper::instance().keyboardStill()) {
        openWhenStill();
        return;
    }
    if (state.untilStill)
        state.untilStill->stop();
    debugTold(text);
    // The main window opens it: a box opened by a wait or a list would go with it.
    auto *box = new RefusalBox(Application().mainForm());
    box->SetStyle(2);
    box->backdrop()->OnClick = nullptr;
    box->tell(text);
    state.box = box;
    state.opening = true;
    box->Show(0);
    state.opening = false;
    // Which window on the screen it is, for whoever follows the program from outside.
    if (state.box && state.box->isVisible()) {
        char window[32];
        std::snprintf(window, sizeof window, "0x%llx", static_cast<unsigned long long>(state.box->winId()));
        debugLog(std::string("RefusalBox window ") + window);
    }
}

void settleBoxAfterSend(const RefusedDocument &document, bool sent)
{
    Notice &state = notice();
    if (!telling())
        return;
    settleSend(state.groups, document, sent);
    tellGroups();
}

// A new telling: nothing of a box already answered is told again.
void startTelling()
{
    Notice &state = notice();
    if (telling())
        return;
    state.groups.clear();
    state.lead.clear();
}

void settleSendsOnTheBox()
{
    static const bool settles = (RefusalContext::setOnSendEnded(settleBoxAfterSend), true);
    (void)settles;
}

}  // namespace

static void refuseFor(const std::vector<QString> &codes, const std::vector<RefusalCause> &causes);

void tellSendOutcome(const std::string &outcome)
{
    settleSendsOnTheBox();
    Notice &state = notice();
    startTelling();
    state.gathering = true;
    ScanKeeper::instance().refuseKeptScans();
    state.gathering = false;
    state.lead = outcome;
    tellGroups(true);
    waitForWindow(QPointer<QWidget>(state.box.data()));
    if (!boxUp())
        state.lead.clear();
}

void refuseScans(const std::vector<QString> &codes)
{
    std::vector<RefusalCause> causes;
    for (const QString &code : codes)
        causes.push_back(RefusalContext::causeNow(code));
    refuseFor(codes, causes);
}

void refuseScans(const std::vector<QString> &codes, RefusalCause cause)
{
    refuseFor(codes, std::vector<RefusalCause>(codes.size(), cause));
}

void refuseKeys(const std::vector<ScanKeeper::RefusedCode> &refused)
{
    std::vector<QString> codes;
    std::vector<RefusalCause> causes;
    for (const ScanKeeper::RefusedCode &code : refused) {
        codes.push_back(code.code);
        causes.push_back(RefusalContext::causeNow(code.why));
    }
    refuseFor(codes, causes);
}

// causes: each code's.
static void refuseFor(const std::vector<QString> &codes, const std::vector<RefusalCause> &causes)
{
    if (codes.empty())
        return;
    logRefusedScans(codes);
    Notice &state = notice();
    settleSendsOnTheBox();
    for (size_t i = 0; i < codes.size(); ++i)
        captureSounds().Play(KeypadWords::notFoundSound);
    state.total += int(codes.size());
    startTelling();
    const RefusedDocument document = RefusalContext::documentNow();
    for (size_t i = 0; i < codes.size(); ++i)
        addRefused(state.groups, causes[i], document, {fromQt(codes[i])});
    tellGroups();
}

void logRefusedScans(const std::vector<QString> &codes)
{
    std::string line = RefusalWords::logLine;
    for (const QString &code : codes)
        line += " " + fromQt(code);
    SAVELOG(Value(line));
}

RefusalBox *refusalBox()
{
    return boxUp() ? notice().box.data() : nullptr;
}

int refusedScanCount()
{
    return notice().total;
}
