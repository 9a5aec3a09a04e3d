#pragma once
// The touch message boxes. Each box has the active form as parent, the dark style, and a
// backdrop that ignores clicks. A box is open while its pointer is set and it is visible;
// boxes delete themselves once closed.
#include "common/AnsiLiteral.h"
#include "touch/TMetroMsg.h"

#include <QPointer>
#include <string>

namespace MetroMsgWords {
// Before each box's words in the debug output.
inline constexpr const char *debugPrefix = "TMetroMsg: ";
}  // namespace MetroMsgWords

// Information with one OK button; waits until it is closed when asked.
QPointer<TMetroMsg> METROMSGINFO(const std::string &text, const std::string &okCaption = "Aceptar", bool wait = true);
// A box with only a cancel button that does not wait: the caller polls it (closed once the
// user cancelled) and ends it with Close(true).
QPointer<TMetroMsg> METROMSGNOWAIT(const std::string &text, const std::string &cancelCaption = "Cancelar");
// The one shared "Espere, por favor..." box without buttons; end = true closes it.
QPointer<TMetroMsg> METROMSGBUSY(bool end = false);
// Yes/no question; Enter or S answers yes, Esc or N no. True for yes.
bool METROMSGYESNO(const std::string &text, const std::string &yesCaption = "Sí"_ansi, const std::string &noCaption = "No");
// OK/cancel question; true for OK.
bool METROMSGOKCANCEL(const std::string &text, const std::string &okCaption = "Aceptar",
                      const std::string &cancelCaption = "Cancelar");

// True while the box is open.
bool isBoxOpen(const QPointer<TMetroMsg> &box);
