/*
 * Opens optional forms made by name and cast to OptionalForm. Each procedure first checks that a
 * T- or X-prefixed class exists and, for the backup and scripts forms, that the company allows
 * access. COPIASEG either starts a copy at once or shows the form. CHECKCOPIASEG decides from the
 * INI's last-copy stamp and the reminder level whether a copy is due, then copies automatically or
 * asks the user. ErrorObject errors thrown while making or running the backup or scripts form end
 * the call with no form.
 */
#include "forms/OptionalForms.h"

#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "common/IniFile.h"
#include "common/Parametros.h"
#include "common/PathProcs.h"
#include "common/ProgramName.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "forms/DesktopMessages.h"

namespace {

std::shared_ptr<OptionalForm> makeForm(const char *name, const Arguments &arguments = {})
{
    // An object of another class casts to null, which the callers treat as no form.
    return std::dynamic_pointer_cast<OptionalForm>(FUNCEXECUTETX(name, arguments).object());
}

bool allowed(const char *name)
{
    // With no company open, every form is allowed.
    return !OEMPRESA || OEMPRESA->Acceder(name);
}

// "name.ext" becomes "name_YYYYMMDD.ext".
std::string datedName(const std::string &path)
{
    const std::string extension = EXTRACTEXT(path);
    // A path "datos.zip" with extension "zip" gives the base "datos" and becomes "datos_" +
    // DTOS(today()) + ".zip"; a path without an extension gets no dot.
    const std::string base = extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
    return base + BackupWords::dateSeparator + DTOS(today()) + (extension.empty() ? "" : "." + extension);
}

}  // namespace

bool optionalFormExists(const char *name)
{
    // Either prefix counts.
    return FUNCEXISTS(std::string("T") + name) || FUNCEXISTS(std::string("X") + name);
}

std::shared_ptr<OptionalForm> COPIASEG(bool automatic, bool start)
{
    if (!optionalFormExists(OptionalFormNames::backup) || !allowed(OptionalFormNames::backup))
        return nullptr;
    try {
        auto form = makeForm(OptionalFormNames::backup, {automatic});
        if (!form)
            return nullptr;
        if (start) {
            // The INI destination is used only when the form has none of its own, and the date is
            // added only when the dated entry is exactly ".T.".
            if (form->Destination().empty()) {
                const IniFile ini = SELFINI();
                std::string destination = ini.GetEntry(BackupWords::section, BackupWords::destinationKey);
                if (ini.GetEntry(BackupWords::section, BackupWords::datedKey) == ".T.")
                    destination = datedName(destination);
                form->SetDestination(destination);
            }
            form->Start();
        } else {
            form->ShowModal();
        }
        return form;
    } catch (const ErrorObject &) {
        return nullptr;
    }
}

bool CHECKCOPIASEG()
{
    // There is no reminder without the backup form, the parameters or a positive level.
    if (!optionalFormExists(OptionalFormNames::backup) || !OPARAMETROS || OPARAMETROS->AvisarCopias <= 0)
        return false;
    const std::string last = SELFINI().GetEntry(BackupWords::section, BackupWords::lastKey);
    const Date date = CTOD(last.substr(0, 10));
    // The time is the last five characters, "hh:mm" of "dd/mm/yyyy hh:mm"; a stamp shorter than
    // five characters gives no time.
    const std::string time = last.size() >= 5 ? last.substr(last.size() - 5) : std::string();
    const int level = int(OPARAMETROS->AvisarCopias);
    // Level 1 gives 1 day, level 2 gives 7, and any higher level gives 30.
    const int64_t days = level == 1 ? 1 : level == 2 ? 7 : 30;
    std::string message;
    if (date.isEmpty())
        message = "No consta que se haya hecho nunca una copia de seguridad.";
    else if (date.day + days <= today().day)
        message = "La última copia de seguridad se hizo el día "_ansi + DTOC(date) + " a las " + time + ".";
    if (message.empty())
        return false;
    // With automatic copies on and a destination in the parameters, the copy starts at once
    // without asking.
    if (OPARAMETROS->AutoCopia && !OPARAMETROS->DestinoCopia.empty())
        COPIASEG(true, true);
    else if (MSGYESNO(message + "\r\n\r\n" + "¿Desea hacer ahora una copia de seguridad?"_ansi))
        COPIASEG();
    // The answer is true whenever a copy was due, whether or not one was made.
    return true;
}

std::shared_ptr<OptionalForm> SCRIPTS()
{
    if (!optionalFormExists(OptionalFormNames::scripts) || !allowed(OptionalFormNames::scripts))
        return nullptr;
    try {
        auto form = makeForm(OptionalFormNames::scripts);
        if (form)
            form->ShowModal();
        return form;
    } catch (const ErrorObject &error) {
        // Errors from the scripts form are logged, whereas COPIASEG drops its errors silently.
        debugLog(error.description + " " + error.operation);
        return nullptr;
    }
}

std::shared_ptr<OptionalForm> TEXTEDITOR(const std::string &text)
{
    if (!optionalFormExists(OptionalFormNames::textEditor))
        return nullptr;
    // This procedure catches no errors and checks no permission.
    auto form = makeForm(OptionalFormNames::textEditor);
    if (form) {
        form->SetText(text);
        form->ShowModal();
    }
    return form;
}
