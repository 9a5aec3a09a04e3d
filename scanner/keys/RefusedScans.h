#pragma once
// Scans that no capture form could take: each one plays the error sound, and one box names
// every code with why it was not captured and what to do (RefusalNotice), growing while it
// stays on screen; its list scrolls. The box stays above the waits and lists that open after
// it until a person answers it. It takes the keyboard, so it opens only once the keyboard is
// still (ScanKeeper::keyboardStill): it never comes up under anyone's typing. The program's log names every code, so that none is lost
// once the box is gone.
#include "scanner/keys/RefusalNotice.h"
#include "scanner/keys/ScanKeeper.h"

#include <QString>

#include <string>
#include <vector>

class RefusalBox;

// codes: as the scanner's keys typed them. Their cause is what the program is doing now
// (RefusalContext).
void refuseScans(const std::vector<QString> &codes);
// The same, for a cause the keeper knows (a repeated reading behind an open input).
void refuseScans(const std::vector<QString> &codes, RefusalCause cause);
// Codes the keyboard's model refused, each told for its reason (RefusalContext::causeNow).
void refuseKeys(const std::vector<ScanKeeper::RefusedCode> &refused);

// The end of a send, told in one box before the caller goes on: the outcome, then every code
// scanned while the document left (the keeper's kept scans are refused now, under what became
// of it). The box opens at once, as an answer to the send, and grows with the codes refused
// while it is up; it is the box about refused scans when one was up already. Returns once a
// person has answered it.
void tellSendOutcome(const std::string &outcome);

// One line of the program's log naming the codes.
void logRefusedScans(const std::vector<QString> &codes);

// The box on screen, or none.
RefusalBox *refusalBox();

// Scans refused since the program started (tests count them).
int refusedScanCount();
