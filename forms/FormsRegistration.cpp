#include "forms/FormsRegistration.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/SqlErrorReport.h"
#include "common/UserMessages.h"
#include "forms/ChangeLogWindow.h"
#include "forms/DesktopMessages.h"
#include "forms/MsgNoWait.h"
#include "forms/MsgProgress.h"
#include "forms/NamedPictures.h"
#include "forms/SqlErrorWindow.h"
#include "forms/TBaseAbrirEmpresa.h"
#include "forms/TBaseCrearEmpresa.h"
#include "kit/Application.h"

#include <QMessageBox>
#include <memory>

namespace {

// The please-wait window held in a value: the window closes when the object goes.
class PleaseWait : public Object
{
public:
    explicit PleaseWait(MsgNoWait handle) : m_handle(std::move(handle)) {}

private:
    MsgNoWait m_handle;
};

}  // namespace

void registerFormsProcedures()
{
    // The change history of a record: this program keeps the register but has no viewer of it.
    registerFunction("RegistroDatos", [](const Arguments &) { return Value(); });
    registerFunction("MSGNOWAIT", [](const Arguments &arguments) {
        const std::string text = arguments.empty() ? std::string() : arguments[0].text();
        return Value(std::shared_ptr<Object>(std::make_shared<PleaseWait>(MSGNOWAIT(text, Application().activeForm()))));
    });
    registerFunction("SETPICTURES", [](const Arguments &arguments) {
        return SETPICTURES(arguments.empty() ? Value() : arguments[0]);
    });
    registerFunction("GETPICTURE", [](const Arguments &arguments) {
        return Value(GETPICTURE(arguments.empty() ? std::string() : arguments[0].text()));
    });
    // The touch interface may have put its own alert here already; it stays.
    if (!FUNCEXISTS("METROMSGALERT"))
        registerFunction("METROMSGALERT", [](const Arguments &arguments) {
            METROMSGALERT(arguments.empty() ? std::string() : arguments[0].text(),
                          arguments.size() > 1 ? arguments[1].text() : std::string());
            return Value();
        });
    setSqlErrorWindow([](const std::string &text, const std::string &caption, const std::string &button) {
        showSqlErrorWindow(text, caption, button);
    });
    setStopBoxHandler([](const std::string &text, const std::string &title) {
        QMessageBox::critical(Application().activeForm(), toQt(title), toQt(text));
    });
    installChangeLogWindow();
    registerOpenCompanyDialog();
    registerCreateCompanyDialog();
    registerDesktopQuestions();
    registerProgressByName();
}
