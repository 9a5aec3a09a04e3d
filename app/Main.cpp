#include "app/Main.h"

#include "app/ProgramVersion.h"
#include "app/SingleInstance.h"
#include "common/Ansi.h"
#include "common/KeyFile.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "data/MurvexModule.h"
#include "kit/Application.h"
#include "kit/Pictures.h"
#include "kit/QtTranslations.h"
#include "resources/Resources.h"
#include "scanner/BuildWindowForm.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/Start.h"
#include "touch/StrayKeys.h"
#include "touch/TouchStack.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void bringProgramToFront()
{
    if (!TouchStack::top())
        return;
    TouchStack::restack();
    TouchStack::top()->activateWindow();
}

} // namespace

int MAIN(int argc, char **argv)
{
    // The scanner module is the main module: it fixes the registered name.
    MURVEXINIT();

    QApplication app(argc, argv);
    StrayKeys::install();
    initResources();
    app.setApplicationName("Murvex");
    installQtSpanishTranslations();
    setProgramVersion();
    Application().setTitle("Murvex");
    Application().setIcon(QIcon(picture(applicationIconName)));
    app.setWindowIcon(Application().icon());

    // The program folder is the current folder, so the relative file names land there.
    const std::string folder = findProgramFolder(SELFNAME());
    setProgramFolder(folder);
    QDir::setCurrent(QString::fromLocal8Bit(folder.c_str()));

    // A second start of this installation brings the running program to the front and ends,
    // saying so: on a terminal, or in a script that waits for it, it would otherwise end
    // without a word.
    SingleInstance instance(folder);
    if (!instance.claim()) {
        const QString said = QStringLiteral("Murvex ya está en marcha para este usuario (carpeta de datos %1): se ha "
                                            "traído al frente y este segundo arranque termina.")
                                 .arg(QDir::toNativeSeparators(QString::fromLocal8Bit(folder.c_str())));
        std::fprintf(stderr, "%s\n", said.toLocal8Bit().constData());
        return 0;
    }
    instance.onAnotherStart = [] { bringProgramToFront(); };

    // Database builds show their log and wait for "Continuar" in a window of their own.
    installBuildWindow();
    if (!START())
        return 1;
    if (!OPRINCIPAL)
        return 0;
    QObject::connect(OPRINCIPAL.data(), &QObject::destroyed, &app, &QCoreApplication::quit);
    return app.exec();
}
