#include "scanner/Start.h"

#include "common/DeferredInput.h"
#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "common/ProgramName.h"
#include "data/Empresas.h"
#include "kit/Application.h"
#include "maintenance/MailError.h"
#include "maintenance/MaintenanceWindows.h"
#include "scanner/Ayuda.h"
#include "scanner/Entrada.h"
#include "scanner/NetworkWaitBox.h"
#include "scanner/Principal.h"
#include "scanner/ProgramHooks.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/ScannerParametros.h"
#include "serverlink/MurvexConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace {

StartConnectionTest &connectionTest()
{
    static StartConnectionTest test = &TESTMURVEX;
    return test;
}

// Lets the window system show the window and paint it, within a short limit.
void paintNow(QWidget *window)
{
    const DeferredInput deferred;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void setStartConnectionTest(StartConnectionTest test)
{
    connectionTest() = test ? test : &TESTMURVEX;
}

StartRequest readCommandWords(const QStringList &arguments)
{
    StartRequest request;
    for (const QString &argument : arguments) {
        const QString word = argument.toUpper();
        if (word == QLatin1String(CommandWords::create))
            request.create = true;
        else if (word == QLatin1String(CommandWords::repair))
            request.repair = true;
    }
    if (request.create)
        request.repair = false;
    return request;
}

bool START(const QStringList &arguments)
{
    createProgramGlobals();

    // Run-time options: dates "dd/mm/yyyy" with the century, two-digit years from this
    // year minus 50. Texts are Windows-1252 throughout the program already.
    applyProgramDateSettings();

    SETMAILERROR();
    installMaintenanceWindows();
    installCaptureForms();
    installProgramHooks();
    installNetworkWaitBox();
    installHelpPage();

    auto preferences = std::make_shared<TParametros>();
    preferences->Cargar();
    OPARAMETROS = preferences;
    Application().setScale(int(preferences->Scale));

    OEMPRESA = TEmpresa::New();

    OPRINCIPAL = new TPrincipal(nullptr);
    Application().setMainForm(OPRINCIPAL);
    OPRINCIPAL->Show();
    // Painted before anything below waits on the disk or the network.
    paintNow(OPRINCIPAL);

    ACERCADE(true);

    const StartRequest request = readCommandWords(arguments);
    bool opened = false;
    bool prepared = true;
    try {
        if (request.create || !OEMPRESA->CanOpen())
            OEMPRESA->Crear();
        else if (request.repair)
            OEMPRESA->Reparar();
    } catch (...) {
        // No protected block of our own here: the error handler sees the error, and the
        // program ends instead of opening a database whose creation failed half-way.
        raiseToHandler(toErrorObject(std::current_exception()));
        prepared = false;
    }

    if (prepared)
        protectedBlock([&] {
            opened = OEMPRESA->Abrir();
            if (opened)
                connectionTest()(false, true);
        });
    if (!opened && OPRINCIPAL)
        OPRINCIPAL->Close(true, false);
    return opened;
}

bool START()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return START(arguments);
}
