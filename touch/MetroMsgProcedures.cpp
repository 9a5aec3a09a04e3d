/*
 * Builds the touch message boxes on TMetroMsg. newBox logs the text, makes a box over the active
 * form in style 2 and removes the backdrop's click handler. Each procedure then sets and places
 * its buttons, shows the box and pumps events once. The question boxes wait through askAndWait.
 * The busy box lives in one static QPointer, so repeated calls reuse the open box. METROMSGINFO is
 * also registered by name for the alert procedure.
 */
#include "touch/MetroMsgProcedures.h"

#include "common/CallByName.h"
#include "common/DebugLog.h"
#include "kit/Application.h"
#include "kit/Layout.h"
#include "kit/ModalLoop.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "touch/TouchGeometry.h"

#include <algorithm>
#include <memory>

namespace {

QPointer<TMetroMsg> newBox(const std::string &text)
{
    // Each box's words, one line in the debug output, for whoever follows the program from
    // outside (the walks on a kiosk read them there).
    std::string line = text;
    // Carriage returns and line feeds become spaces so a multi-line text stays on one debug line:
    // "A\r\nB" logs as "A  B".
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    debugLog(std::string(MetroMsgWords::debugPrefix) + line);
    auto *box = new TMetroMsg(Application().activeForm());
    box->SetStyle(2);
    // With no handler, a tap on the backdrop beside the box does nothing; only the box's own
    // controls end it.
    box->backdrop()->OnClick = nullptr;
    box->oTexto->setCaption(text);
    return box;
}

void centreButton(TMetroMsg *box, TButtonEx *button, int width)
{
    // Only the left changes, set to centre the given width in the client width; every value goes
    // through descaled, like the other setBounds calls.
    setBounds(button, centredLeft(descaled(box->client()->width()), descaled(width)), descaled(button->y()),
              descaled(button->width()), descaled(button->height()));
}

// Shows a box and waits while it is open; answers whether it was closed by OK.
bool askAndWait(const QPointer<TMetroMsg> &box)
{
    // The answer is held by the lambda in a shared_ptr, so it is still readable after the box has
    // deleted itself; it stays 0 if OnAnswer never reports.
    auto answer = std::make_shared<int>(0);
    box->OnAnswer = [answer](int result) { *answer = result; };
    box->Show(0);
    processMessages();
    waitForWindow(box.data());
    // Only result 1 counts as OK or yes; any other result, or none, gives false.
    return *answer == 1;
}

QPointer<TMetroMsg> &sharedBusyBox()
{
    // A QPointer, so it turns null by itself once the busy box deletes itself.
    static QPointer<TMetroMsg> box;
    return box;
}

// The touch box is the program's message function, found and called by name by the alert
// procedure.
const FunctionRegistration alertBox("METROMSGINFO", [](const std::vector<Value> &arguments) {
    // The first argument as text, or an empty text when there is none; further arguments are
    // ignored.
    METROMSGINFO(arguments.empty() ? std::string() : arguments[0].toString());
    return Value();
});

} // namespace

bool isBoxOpen(const QPointer<TMetroMsg> &box)
{
    // The pointer test comes first: a box that deleted itself leaves a null QPointer.
    return box && box->isVisible();
}

QPointer<TMetroMsg> METROMSGINFO(const std::string &text, const std::string &okCaption, bool wait)
{
    QPointer<TMetroMsg> box = newBox(text);
    box->oBtnOk->setCaption(okCaption);
    centreButton(box, box->oBtnOk, box->oBtnOk->width());
    box->oBtnCancel->hide();
    box->Show(0);
    processMessages();
    // Without wait the box is returned still open, for the caller to test with isBoxOpen.
    if (wait)
        waitForWindow(box.data());
    return box;
}

QPointer<TMetroMsg> METROMSGNOWAIT(const std::string &text, const std::string &cancelCaption)
{
    QPointer<TMetroMsg> box = newBox(text);
    box->oBtnCancel->setCaption(cancelCaption);
    box->oBtnOk->hide();
    centreButton(box, box->oBtnCancel, box->oBtnOk->width());
    box->Show(0);
    processMessages();
    return box;
}

QPointer<TMetroMsg> METROMSGBUSY(bool end)
{
    QPointer<TMetroMsg> &shared = sharedBusyBox();
    if (end) {
        // A forced close with no animation; clearing the pointer makes the next call build a new
        // box.
        if (shared)
            shared->Close(true, false);
        shared = nullptr;
        return nullptr;
    }
    // An open busy box is returned as it is, so nested calls show a single box.
    if (isBoxOpen(shared))
        return shared;
    shared = newBox("Espere, por favor...");
    shared->oBtnOk->hide();
    shared->oBtnCancel->hide();
    shared->Show(0);
    processMessages();
    return shared;
}

bool METROMSGYESNO(const std::string &text, const std::string &yesCaption, const std::string &noCaption)
{
    QPointer<TMetroMsg> box = newBox(text);
    box->oBtnOk->setCaption(yesCaption);
    box->oBtnCancel->setCaption(noCaption);
    box->oBtnOk->Cargo = "S";
    box->oBtnCancel->Cargo = "N";
    return askAndWait(box);
}

bool METROMSGOKCANCEL(const std::string &text, const std::string &okCaption, const std::string &cancelCaption)
{
    QPointer<TMetroMsg> box = newBox(text);
    box->oBtnOk->setCaption(okCaption);
    box->oBtnCancel->setCaption(cancelCaption);
    return askAndWait(box);
}
