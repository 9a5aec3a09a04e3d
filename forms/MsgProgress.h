#pragma once
// Keeping the user informed while work runs on the GUI thread: a small progress window
// that runs an action while it is shown and then closes, a modal message that the user
// cannot close and that runs an action while shown, and the program's alert.
#include "common/AnsiLiteral.h"
#include "forms/TForm.h"

#include <QIcon>
#include <functional>
#include <string>

class QProgressBar;
class TLabel;

using ProgressAction = std::function<void(TForm *window, TLabel *label, QProgressBar *bar)>;
// Shows the progress window modally (owned by the main form); the action runs inside a
// silent protected block, then the window closes. "Cancelar" closes the window; the action
// must notice that itself.
void MSGPROGRESS(const ProgressAction &action = {}, const std::string &title = "Imprimir listado",
                 const std::string &text = "Se está imprimiendo el listado. Por favor, espere..."_ansi);

// Registers MSGPROGRESS by name for the libraries without windows: (title, text, action);
// the action is called with a reporter callback: ("start", total) sets the bar's end,
// ("step", reached) moves it, ("open") answers whether the window is still open.
void registerProgressByName();

// Shows a centred modal message that refuses every close by the user; the action runs
// inside a silent protected block while it is shown, then the window is closed by force.
// The title defaults to the application's description.
void MODALMESSAGE(const std::string &text, const std::string &title = {}, const QIcon &icon = {},
                  const std::function<void(TForm *window)> &action = {});

// The program's alert: the program's message box of that name ("METROMSGINFO", called by
// name with the text) when it has one, otherwise the kit's alert box.
void METROMSGALERT(const std::string &text, const std::string &title = {});
// The kit's alert box (a modal message box with one button); replaceable for tests.
extern std::function<void(const std::string &text, const std::string &title)> kitAlertBox;
