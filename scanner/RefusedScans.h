#pragma once
// Scans that no capture form could take (none was open, or it closed before they were typed
// into it): each one plays the error sound, and one message says how many codes were not
// captured and which was the last, growing while it stays on screen. The program's log names
// every code, so that none is lost once the message is gone.
#include <QString>

#include <string>
#include <vector>

// codes: as the scanner's keys typed them.
void refuseScans(const std::vector<QString> &codes);

// One line of the program's log naming the codes.
void logRefusedScans(const std::vector<QString> &codes);

// The message's text for count codes, the last of them as read.
std::string refusedScansText(int count, const std::string &last);

// Scans refused since the program started (tests count them).
int refusedScanCount();
