#pragma once
// Forms of the maker's other programs that the shared procedures open by class name when
// the program has them: the backup, the scripts and the rich-text editor. Without them the
// procedures do nothing.
#include "common/Value.h"

#include <memory>
#include <string>

namespace OptionalFormNames {
// Made by name ("T" + name, else "X" + name) as an object value of class OptionalForm.
inline constexpr const char *backup = "FRMCOPIAS";
inline constexpr const char *scripts = "SCRIPTOR";
inline constexpr const char *textEditor = "EDITORTEXTO";
}  // namespace OptionalFormNames

namespace BackupWords {
// In the program's INI file: the last backup ("dd/mm/yyyy hh:mm"), where automatic copies
// go, and whether their file name carries the date.
inline constexpr const char *section = "COPIAS";
inline constexpr const char *lastKey = "UltimaCopia";
inline constexpr const char *destinationKey = "Destino";
inline constexpr const char *datedKey = "Fechada";
inline constexpr char dateSeparator = '_';
}  // namespace BackupWords

class OptionalForm : public Object
{
public:
    virtual int ShowModal() = 0;
    // The backup form.
    virtual std::string Destination() const { return {}; }
    virtual void SetDestination(const std::string &) {}
    virtual void Start() {}
    // The editor.
    virtual void SetText(const std::string &) {}
    virtual std::string Text() const { return {}; }
};

bool optionalFormExists(const char *name);

// The backup form over the main window (automatic copies when asked); with start, the copy
// starts at once (to the INI file's destination, dated when it says so, when the form has
// none), otherwise the form is shown. None without the form or the user's permission; an
// error ends it silently.
std::shared_ptr<OptionalForm> COPIASEG(bool automatic = false, bool start = false);
// The backup reminder: true when the user was told that a backup is due.
bool CHECKCOPIASEG();
// The scripts form, shown modally; none without it or the permission.
std::shared_ptr<OptionalForm> SCRIPTS();
// The editor shown modally with the text; its Text() then holds the edited text.
std::shared_ptr<OptionalForm> TEXTEDITOR(const std::string &text);
