// The program as the crash test runs it: the real start-up in a program folder given on the
// command line, without the build window (a first start builds its database headless, as in
// the start-up tests) and with every message box answered as soon as it shows.
//
//   capture_crash_child capture FOLDER SEED   opens a new inventory from the main window and
//                                             types barcodes into the capture form as a
//                                             scanner does, until it is killed
//   capture_crash_child check FOLDER          tells what the program offers after a restart
//   capture_crash_child rebuild FOLDER STEP   repairs the database (a rebuild by copy) and
//                                             kills itself at that step of the file swap
//
// One line to stdout per event, flushed at once:
//   READY <document>                             the capture form is open
//   SAVED <document> <line> <code> <quantity>    a line whose save returned
//   UNSAVED <code>                               Enter returned without a saved line
//   BOX <text>                                   a message box was shown and answered
//   PENDING <document> <type>                    offered in "Abrir documento anterior"
//   LINE <document> <line> <code> <quantity>     a row of Lineas
//   END                                          the check is complete
//   REBUILT <steps>                              the rebuild ended before the step came
#include "common/Ansi.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "data/DataSource.h"
#include "data/DatabaseBuilder.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "kit/Application.h"
#include "resources/Resources.h"
#include "scanner/Entrada.h"
#include "scanner/Entradas.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/Start.h"
#include "scanner/Tecla.h"
#include "touch/TMetroMsg.h"
#include "kit/TLabel.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int knownArticles = 30;

void say(const std::string &line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string knownBarcode(int n)
{
    return std::to_string(8410000000000LL + n);
}

// Answers every message box as a patient user would: the program must not wait on one.
void answerMessageBoxes()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = dynamic_cast<TMetroMsg *>(window);
        if (!box || !box->isVisible())
            continue;
        // One line of the report, whatever line breaks the box's text has.
        std::string text = ansiToUtf8(box->oTexto ? box->oTexto->cCaption() : std::string());
        std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        say("BOX " + text);
        box->BtnOkClick();
    }
}

TEntrada *captureForm()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<TEntrada *>(window); form && form->isVisible())
            return form;
    return nullptr;
}

// A key as a keyboard-wedge scanner types it: to the widget with the keyboard focus.
void typeKey(TEntrada *form, int key, const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != form && !form->isAncestorOf(target)))
        target = form;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

class Scanner : public QObject
{
public:
    Scanner(TEntrada *form, unsigned seed) : m_form(form), m_random(seed)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { scanOne(); });
        m_timer.start(0);
    }

private:
    void scanOne()
    {
        if (!m_form)
            return;
        // A box of the program is answered first.
        if (QApplication::activeModalWidget())
            return;
        std::uniform_int_distribution<int> pick(0, knownArticles + 5);
        const int n = pick(m_random);
        // Mostly articles of the catalogue, now and then a code it does not know.
        const std::string code = n < knownArticles ? knownBarcode(n) : "99" + std::to_string(1000 + n);
        for (char c : code)
            typeKey(m_form, Qt::Key_0 + (c - '0'), QString(QChar(c)));
        typeKey(m_form, Qt::Key_Return, QStringLiteral("\r"));

        const TCaptureKeypad &keypad = m_form->oKeypad();
        const int index = keypad.nIndex;
        if (keypad.nState == stIDLE && index >= 0 && index < int(keypad.aData.size()) &&
            keypad.aData[size_t(index)].NLinea != 0 && keypad.aData[size_t(index)].CBarras == code) {
            const LineaEntrada &line = keypad.aData[size_t(index)];
            say("SAVED " + std::to_string(m_form->nDoc()) + " " + std::to_string(line.NLinea) + " " + code + " " +
                number(line.Cantidad));
        } else {
            say("UNSAVED " + code);
        }
    }

    QPointer<TEntrada> m_form;
    std::mt19937 m_random;
    QTimer m_timer;
};

void addCatalogue()
{
    for (int n = 0; n < knownArticles; ++n)
        ODB->Execute("INSERT OR IGNORE INTO Articulos(Codigo,CBarras,Nombre,Precio1,Stock) VALUES(?,?,?,?,?)",
                     {"ART" + std::to_string(n), knownBarcode(n), "Articulo " + std::to_string(n), double(n + 1),
                      double(n % 4)});
}

void check()
{
    for (const Row &row : pendingDocuments(*ODB))
        say("PENDING " + number(row.at(0).number()) + " " + row.at(2).text());
    for (const Row &row : ODB->QueryArray("SELECT Numero,NLinea,CBarras,Cantidad FROM Lineas ORDER BY Numero,NLinea"))
        say("LINE " + number(row.at(0).number()) + " " + number(row.at(1).number()) + " " + row.at(2).text() + " " +
            number(row.at(3).number()));
    say("END");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    const unsigned seed = argc > 3 ? unsigned(std::stoul(argv[3])) : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    MURVEXINIT();
    QApplication app(argc, argv);
    initResources();
    app.setApplicationName("Murvex");
    Application().setTitle("Murvex");
    setProgramFolder(folder);
    QDir::setCurrent(QString::fromLocal8Bit(folder.c_str()));

    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] { answerMessageBoxes(); });
    boxes.start(20);

    if (!START(QStringList{})) {
        say("NOSTART");
        return 3;
    }
    if (mode == "check") {
        check();
        OPRINCIPAL->Close(true, false);
        return 0;
    }
    if (mode == "rebuild") {
        int steps = 0;
        setBuildSwapStepHook([&steps, seed](const char *, const std::string &) {
            if (unsigned(steps++) == seed)
                ::raise(SIGKILL);
        });
        OEMPRESA->Reparar();
        say("REBUILT " + std::to_string(steps));
        OPRINCIPAL->Close(true, false);
        return 0;
    }

    addCatalogue();
    mainWindowForms().newDocument(OPRINCIPAL, "IN");
    TEntrada *form = captureForm();
    if (!form) {
        say("NOFORM");
        return 4;
    }
    say("READY " + std::to_string(form->nDoc()));
    Scanner scanner(form, seed);
    return app.exec();
}
