#pragma once
// The program's error handler: an error that no protected block handles is first shown
// and recorded in "Error.log" by the handler that was in force before; when that one
// gives the operation up, the error is kept in the error file (temporary folder, rotated
// at 1 MiB) and a report is sent, never sent, or offered, as the automatic flag and the
// "EnviarInforme" entry of the error-report INI file say.
// Everything written or sent has its secrets removed first (Redaction.h).
#include "common/ErrorObject.h"

#include <functional>
#include <string>

enum class ReportDecision { Send, Never, Ask };

// "S" when automatic; otherwise exactly "S" sends, a value beginning with "N" never
// sends, anything else (also missing) asks.
ReportDecision reportDecision(bool automatic, const std::string &consent);
// The "EnviarInforme" entry of the error-report INI file ("" when missing).
std::string reportConsent();

// The previous handler of the chain: shows the error when asked to and returns true when
// it gives the failed operation up (false: the operation goes on, nothing is reported).
using ChainedErrorHandler = std::function<bool(const ErrorObject &error, int depth, bool showDialog)>;

// The default handler of the runtime: writes the error's text to "Error.log" and shows it
// through the display hook (none when headless). Always gives the operation up.
bool defaultErrorHandler(const ErrorObject &error, int depth, bool showDialog);
// The text "Error.log" receives (date, program and the error's details, secrets removed).
std::string lastErrorText(const ErrorObject &error);

struct MailErrorHooks
{
    // Shows an error to the user (the runtime's error box).
    std::function<void(const ErrorObject &error)> showError;
    // Asks whether to send a report (the consent dialog); the dialog sends it itself.
    std::function<void()> askToSend;
};
MailErrorHooks &mailErrorHooks();

// Installs MAILERROR as the process's error handler on the first call, keeping the
// handler it replaces as the previous one (the default handler when there was none, or
// that handler after "Error.log" is written); later calls only change the flag.
void SETMAILERROR(bool automatic = false);
bool mailErrorAutomatic();
// Replaces the previous handler kept by SETMAILERROR.
void setPreviousErrorHandler(ChainedErrorHandler handler);

// The installed handler. depth: the caller's call depth (0 when unknown).
void MAILERROR(const ErrorObject &error, int depth = 0);

// Appends "Error.log" (secrets removed) and three CR LF pairs to the error file; when
// the file would pass 1048576 bytes it first becomes the previous generation.
void SAVEERROR();
void appendToErrorFile(const std::string &errorFile, const std::string &previousFile, const std::string &logText);
