#pragma once
// What the program was doing with its capture form, so that a refused scan is told with its
// true cause. The capture form reports its document opening, its send and its closing; a
// document that has gone (sent, not sent, closed, deleted) stays the cause of the refusals
// while the scanner keeper still holds keys from its time, and until the event loop has
// turned with nothing under way.
#include "scanner/keys/KeyRouting.h"
#include "scanner/keys/RefusalNotice.h"

#include <QString>

#include <functional>

namespace RefusalContext {

void documentOpened(const RefusedDocument &document);
// The open document leaves for the server.
void sendStarted();
// Its send is over (the document may carry a new number by now).
void sendEnded(const RefusedDocument &document, bool sent);
// The capture form closed; deleted when its document was deleted first. From here on the
// document is the cause only until the keeper is quiet.
void documentClosed(bool deleted = false);

// The article search opens over the capture form, or has closed: codes read meanwhile are
// refused as read there.
void searchShown(bool shown);

// The cause of a code refused now: a code of one character is a person's key that the window
// on screen had no use for.
RefusalCause causeNow(const QString &code);
// The cause of a code the keyboard's model refused now for why: its own reason; but a scan no
// form takes, a scanner's code without its Enter, and keys a person and a scanner may have typed
// together where no capture form takes a scan now, are told by what the program was doing (no
// reading of the keys would have made a line).
RefusalCause causeNow(KeyRouting::Why why);
// The document the cause is about.
RefusedDocument documentNow();

// Told when a send ends, to settle the causes of codes refused while it went.
void setOnSendEnded(std::function<void(const RefusedDocument &, bool sent)> told);

// Back to no document (tests).
void reset();

}  // namespace RefusalContext
