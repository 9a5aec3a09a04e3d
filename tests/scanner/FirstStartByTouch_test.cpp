// A person's first day with a new device, through the real windows and by touch only:
// the program starts in an empty program folder, builds its database in the build window
// ("Continuar"), shows the main window; Esc (or the menu button) opens the side menu,
// "Ajustes" the settings, and the server, user and password are typed on the on-screen
// keyboard before OK. Pictures of every step are written to the build folder.
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "common/ProgramName.h"
#include "data/DatabaseBuilder.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "forms/TEdit.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "kit/TTabsFolder.h"
#include "resources/Resources.h"
#include "scanner/Ajustes.h"
#include "scanner/BuildWindowForm.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/ScannerParametros.h"
#include "scanner/Start.h"
#include "scanner/WifiRenewal.h"
#include "serverlink/MurvexConnection.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OwnProgramFolder.h"
#include "touch/Monitor.h"
#include "touch/TKB.h"
#include "touch/TKeyboard.h"
#include "touch/TMenuLateral.h"
#include "touch/TMetroMsg.h"
#include "touch/TouchEffects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <fstream>
#include <functional>

namespace {

QString picturePath(const char *name)
{
    return QString(TEST_BINARY_DIR) + "/" + name;
}

// The monitor as the person sees it: the windows given, bottom first, each over the dimmed
// backdrop it brings.
QImage monitorPicture(std::initializer_list<QWidget *> windows)
{
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        if (auto *form = dynamic_cast<TMetroForm *>(window); form && form->backdrop() && form->backdrop()->isVisible()) {
            QColor dim = form->backdrop()->colour();
            dim.setAlpha(form->backdrop()->alpha());
            painter.fillRect(screen.rect(), dim);
        }
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    return screen;
}

template <class Window> Window *visibleWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = dynamic_cast<Window *>(window); found && window->isVisible())
            return found;
    return nullptr;
}

// Lets the event loop run until the condition holds (animations, deferred closes), at most
// the hang guard.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, hangGuardMs);
}

TButtonEx *buttonCaptioned(QWidget *window, const std::string &caption)
{
    for (TButtonEx *button : window->findChildren<TButtonEx *>())
        if (button->isVisible() && button->cCaption().find(caption) != std::string::npos)
            return button;
    return nullptr;
}

// A touch on the widget's centre. The point must not lie under the docked keyboard: the
// person cannot reach what it covers.
void touch(QWidget *widget, QPoint at = {})
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    if (at.isNull())
        at = widget->rect().center();
    if (TKB *keyboard = visibleWindow<TKB>(); keyboard && !widget->isAncestorOf(keyboard->oKeyboard1) &&
                                               widget->window() != keyboard) {
        const QPoint global = widget->window()->geometry().topLeft() + widget->mapTo(widget->window(), at);
        ASSERT_FALSE(keyboard->geometry().contains(global)) << "covered by the keyboard";
    }
    // A press on a window activates it, as the window system does.
    QWidget *window = widget->window();
    if (!window->isActiveWindow() && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
        !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
        window->activateWindow();
        QTest::qWait(20);
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// The keyboard's keys, found by what their faces show.
class KeyboardFinger
{
public:
    explicit KeyboardFinger(XKeyboard *keyboard) : m_keyboard(keyboard) {}

    void press(const QRect &key) { QTest::mouseClick(m_keyboard, Qt::LeftButton, {}, key.center()); }

    QRect keyShowing(const std::string &face) const
    {
        for (const KeyboardKey &key : m_keyboard->aKeys())
            if (key.latch == klNONE && key.icon == kiNONE && key.normal.isText() && key.normal.text() == face)
                return rectOf(key);
        return {};
    }
    QRect keyWith(int latch, int icon) const
    {
        for (const KeyboardKey &key : m_keyboard->aKeys())
            if (key.latch == latch && key.icon == icon)
                return rectOf(key);
        return {};
    }

    // Capitals with the Shift latch pressed before and again after the letter.
    void type(const std::string &text)
    {
        const QRect shift = keyWith(klSHIFT, kiSHIFT);
        for (char c : text) {
            const bool capital = std::isupper(static_cast<unsigned char>(c));
            const QRect key = keyShowing(std::string(1, capital ? char(std::tolower(c)) : c));
            ASSERT_FALSE(key.isEmpty()) << "no key for " << c;
            if (capital)
                press(shift);
            press(key);
            if (capital)
                press(shift);
        }
        EXPECT_EQ(m_keyboard->nShift, 0);
    }

private:
    static QRect rectOf(const KeyboardKey &key) { return QRect(key.x, key.y, key.width, key.height); }
    XKeyboard *m_keyboard;
};

// Answers the windows that come up on their own while something runs: the build window
// (its picture, then "Continuar" once it is enabled) and the touch message boxes (their
// text and picture, then "Aceptar"). Anything else is noted and closed, so a fault cannot
// hang the test.
class WindowAnswers
{
public:
    WindowAnswers()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    std::vector<std::string> boxTexts;
    std::vector<std::string> unexpected;
    std::vector<std::string> messages;  // the error boxes (UTF-8)
    std::string buildLog;
    bool continued = false;
    const char *boxPicture = nullptr;
    QWidget *boxUnder = nullptr;

private:
    void answer()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *box = dynamic_cast<TMetroMsg *>(window)) {
                if (!box->oBtnOk->isVisible())
                    continue;  // the busy box closes itself
                boxTexts.push_back(box->oTexto->cCaption());
                if (boxPicture) {
                    monitorPicture({boxUnder, box}).save(picturePath(boxPicture));
                    boxPicture = nullptr;
                }
                QTest::mouseClick(box->oBtnOk, Qt::LeftButton);
                return;
            }
            if (auto *message = qobject_cast<QMessageBox *>(window)) {
                messages.push_back(message->text().toStdString());
                message->reject();
                return;
            }
            auto *form = dynamic_cast<TForm *>(window);
            if (form && form->cClassName == "TCrearTablas") {
                QPushButton *button = nullptr;
                for (QPushButton *candidate : form->findChildren<QPushButton *>())
                    if (candidate->text() == "Continuar")
                        button = candidate;
                if (!button || !button->isEnabled())
                    continue;
                for (auto *log : form->findChildren<QPlainTextEdit *>())
                    buildLog = log->toPlainText().toStdString();
                form->grab().save(picturePath("inicio-crear-tablas.png"));
                continued = true;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            if (window->isModal() || (form && !dynamic_cast<TMetroForm *>(form) && !dynamic_cast<TKB *>(form))) {
                unexpected.push_back(typeid(*window).name() + (": " + window->windowTitle().toStdString()));
                window->close();
                return;
            }
        }
    }

    QTimer m_timer;
};

// An empty program folder of its own; the program's start is the main routine's, after the
// application object: resources, program folder, the build window, START.
class FirstStartByTouch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetModuleRegistry();
        TMurvexModule::setPasswordSource({});
        MURVEXINIT();
        SELFNAME("Murvex");
        initResources();
        setMonitorOverride(QRect(0, 0, 1280, 800));
        setStartConnectionTest(nullptr);
        resetMurvexTest();
        installBuildWindow();
        m_oldErrorHandler = errorHandler();
        if (programErrorHandler())
            setErrorHandler(programErrorHandler());
        for (const char *name : startNames)
            if (!FUNCEXISTS(name))
                m_namesToForget.push_back(name);
    }

    void TearDown() override
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TMetroForm *>(window); form && form != OPRINCIPAL.data() && form->isVisible())
                form->Close(true, false);
        if (OPRINCIPAL)
            OPRINCIPAL->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OEMPRESA.reset();
        OPARAMETROS.reset();
        setBuildWindowFactory({});
        setEffectsReader({});
        // The start installed boxes and hooks for the whole program; the other tests of this
        // process expect none.
        setErrorHandler(m_oldErrorHandler);
        for (const std::string &name : m_namesToForget)
            unregisterFunction(name);
        setMonitorOverride(std::nullopt);
        murvexEnvironment().port = 0;
        resetModuleRegistry();
    }

    bool exists(const char *name) const { return QFile::exists(QString::fromStdString(m_dir.file(name))); }

    // What the database file holds now, read with a query of its own.
    std::string stored(const char *column) const
    {
        return ODB->QueryValue(std::string("SELECT ") + column + " FROM Config", std::string()).toString();
    }

    // The start of the program on this folder, answering the build window.
    void startProgram(WindowAnswers &answers)
    {
        ASSERT_TRUE(START(QStringList{}));
        programErrorHandler() = errorHandler();
        ASSERT_TRUE(OPRINCIPAL);
        ASSERT_TRUE(waitFor([] { return OPRINCIPAL->isVisible(); }));
        // The offscreen platform's own screen (800 x 600) is smaller than the monitor the
        // program is told about, and the show kept the window on it: put it back where the
        // monitor has it, so the boxes centred on it come where the person sees them.
        EXPECT_EQ(OPRINCIPAL->size(), QSize(1280, 800));
        OPRINCIPAL->move(0, 0);
        EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    }

    // Side menu (by Esc or by the menu button), "Ajustes", the second tab.
    TAjustes *openSettings(bool byEsc, const char *menuPicture = nullptr)
    {
        if (byEsc)
            QTest::keyClick(OPRINCIPAL.data(), Qt::Key_Escape);
        else
            touch(OPRINCIPAL->oBtnMenu);
        TMenuLateral *menu = nullptr;
        EXPECT_TRUE(waitFor([&] { return (menu = visibleWindow<TMenuLateral>()) != nullptr; }));
        if (!menu)
            return nullptr;
        QTest::qWait(250);  // the slide in
        if (menuPicture) {
            EXPECT_TRUE(monitorPicture({OPRINCIPAL.data(), menu}).save(picturePath(menuPicture)));
        }
        TButtonEx *settings = buttonCaptioned(menu, MainWindowWords::settingsButton);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return nullptr;
        touch(settings);
        TAjustes *form = nullptr;
        EXPECT_TRUE(waitFor([&] { return (form = visibleWindow<TAjustes>()) != nullptr; }));
        EXPECT_TRUE(waitFor([] { return visibleWindow<TMenuLateral>() == nullptr; })) << "the side menu closes";
        if (!form)
            return nullptr;
        EXPECT_EQ(QApplication::activeWindow(), form) << "the keys reach the settings, not the main window";
        QTest::qWait(250);  // the zoom in
        touch(form->oTabsFolder1, form->oTabsFolder1->tabRect(2).center());
        EXPECT_EQ(form->oTabsFolder1->nOption(), 2);
        return form;
    }

    // A touch on the edit brings up the docked keyboard.
    KeyboardFinger touchEdit(TAjustes *form, TEdit *edit)
    {
        touch(edit);
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_TRUE(waitFor([&] { return form->oKB && form->oKB->isVisible(); }));
        return KeyboardFinger(form->oKB ? form->oKB->oKeyboard1 : nullptr);
    }

    // Esc on the keyboard puts it away; then OK, which is under the keyboard, can be touched.
    void acceptWithOk(TAjustes *form, KeyboardFinger &keys)
    {
        keys.press(keys.keyShowing("Esc"));
        EXPECT_TRUE(waitFor([&] { return visibleWindow<TKB>() == nullptr; })) << "Esc puts the keyboard away";
        QPointer<TAjustes> guard(form);
        touch(form->oBtnOk);
        EXPECT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }));
    }

    // The start installs the program's error handler once in a process; every test of
    // this fixture runs with it and gives the one before back.
    static ErrorHandler &programErrorHandler()
    {
        static ErrorHandler handler;
        return handler;
    }
    static constexpr const char *startNames[] = {"METROMSGALERT", "METROMSGYESNO", "RECONECTAR", "MURVEXUPDATE",
                                                 "ACTUALIZARTARIFAS", "MSGNOWAIT"};
    OwnProgramFolder m_dir;
    ErrorHandler m_oldErrorHandler;
    std::vector<std::string> m_namesToForget;
};

}  // namespace

TEST_F(FirstStartByTouch, BuildsTheDatabaseThenServerAndUserAreTypedOnTheKeyboardAndSaved)
{
    WindowAnswers answers;
    startProgram(answers);
    EXPECT_TRUE(answers.continued) << "the build window waits for Continuar";
    EXPECT_NE(answers.buildLog.find("Murvex.db"), std::string::npos) << answers.buildLog;
    EXPECT_TRUE(exists("Murvex.db"));
    EXPECT_TRUE(exists(InstallationKeys::fileName)) << "the local keys are made at the first start";
    ASSERT_TRUE(OEMPRESA && OEMPRESA->lOpen);
    EXPECT_TRUE(monitorPicture({OPRINCIPAL.data()}).save(picturePath("inicio-principal.png")));

    TAjustes *form = openSettings(true, "inicio-menu.png");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(monitorPicture({OPRINCIPAL.data(), form}).save(picturePath("inicio-ajustes.png")));

    KeyboardFinger keys = touchEdit(form, form->oServer);
    keys.type("192.168.1.20");
    EXPECT_EQ(form->oServer->text(), "192.168.1.20");
    // Enter on the keyboard goes on to the user, and the keyboard stays.
    keys.press(keys.keyWith(klNONE, kiENTER));
    EXPECT_TRUE(form->oUser->hasFocus());
    EXPECT_TRUE(form->oKB && form->oKB->isVisible());
    keys.type("Lector-2.Norte");
    EXPECT_EQ(form->oUser->text(), "Lector-2.Norte");
    // A slip corrected with the backspace key.
    keys.type("x");
    keys.press(keys.keyWith(klNONE, kiBACKSPACE));
    EXPECT_EQ(form->oUser->text(), "Lector-2.Norte");
    EXPECT_TRUE(monitorPicture({OPRINCIPAL.data(), form, form->oKB.data()}).save(picturePath("inicio-ajustes-teclado.png")));

    // The shared keys are not installed yet: the connection test after OK says so.
    answers.boxPicture = "inicio-aviso-conexion.png";
    answers.boxUnder = OPRINCIPAL.data();
    acceptWithOk(form, keys);
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    ASSERT_EQ(answers.boxTexts.size(), 1u);
    EXPECT_NE(answers.boxTexts[0].find("no está configurada"_ansi), std::string::npos) << answers.boxTexts[0];

    EXPECT_EQ(stored("MurvexServer"), "192.168.1.20");
    EXPECT_EQ(stored("MurvexUsername"), "Lector-2.Norte");
    EXPECT_EQ(stored("MurvexPassword"), "");
    EXPECT_TRUE(OPRINCIPAL && OPRINCIPAL->isVisible());
}

TEST_F(FirstStartByTouch, APasswordTypedOnTheKeyboardIsStoredOnlyAsItsDigest)
{
    WindowAnswers answers;
    startProgram(answers);
    // The installer has written the shared keys; the Wi-Fi renewal after a failed
    // connection runs harmless commands here; the server's port is closed.
    {
        std::ofstream keys(m_dir.file(InstallationKeys::fileName), std::ios::app);
        keys << "HashKey=0123456789ABCDEF0123456789ABCDEF\nServerKey=clave-compartida\n";
    }
    IniFile ini = SELFINI();
    ini.SetEntry(WifiWords::section, WifiWords::releaseKey, std::string("true"));
    ini.SetEntry(WifiWords::section, WifiWords::renewKey, std::string("true"));
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    murvexEnvironment().port = closedPort;

    TAjustes *form = openSettings(false);
    ASSERT_NE(form, nullptr);
    KeyboardFinger keys = touchEdit(form, form->oServer);
    keys.type("127.0.0.1");
    const QPointer<TKB> keyboard = form->oKB;
    keys = touchEdit(form, form->oUser);
    keys.type("Lector-2");
    keys = touchEdit(form, form->oPassword);
    keys.type("Clave.7-x");
    EXPECT_EQ(form->oKB, keyboard) << "one keyboard window while the focus moves between the edits";
    EXPECT_EQ(form->oPassword->text(), "Clave.7-x");
    EXPECT_TRUE(monitorPicture({OPRINCIPAL.data(), form, form->oKB.data()}).save(picturePath("inicio-ajustes-clave.png")));
    acceptWithOk(form, keys);
    EXPECT_TRUE(answers.unexpected.empty()) << answers.unexpected.front();
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    EXPECT_FALSE(answers.boxTexts.empty()) << "the connection test speaks when it fails";

    const std::string digest = stored("MurvexPassword");
    EXPECT_EQ(digest, OEMPRESA->HashClave("Clave.7-x", Value(std::string(SettingsWords::passwordSalt))));
    EXPECT_EQ(digest.find("Clave"), std::string::npos);
    EXPECT_EQ(stored("MurvexUsername"), "Lector-2");

    // Opened again, the password edit holds the digest; OK keeps it as it is.
    form = openSettings(true);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->oPassword->text().toStdString(), digest);
    EXPECT_EQ(form->oServer->text(), "127.0.0.1");
    answers.boxTexts.clear();
    QPointer<TAjustes> guard(form);
    touch(form->oBtnOk);
    EXPECT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }));
    EXPECT_EQ(stored("MurvexPassword"), digest);
}

TEST_F(FirstStartByTouch, APasswordWithoutTheHashKeyStoresNothingAndLeavesTheRecordClean)
{
    WindowAnswers answers;
    startProgram(answers);
    TAjustes *form = openSettings(true);
    ASSERT_NE(form, nullptr);
    KeyboardFinger keys = touchEdit(form, form->oServer);
    keys.type("servidor");
    keys = touchEdit(form, form->oPassword);
    keys.type("clave");
    keys.press(keys.keyShowing("Esc"));
    EXPECT_TRUE(waitFor([&] { return visibleWindow<TKB>() == nullptr; }));
    QPointer<TAjustes> guard(form);
    answers.boxTexts.clear();
    touch(form->oBtnOk);
    // A plain message names the missing key, no program error; the form stays open with what
    // was typed, and nothing of it is stored.
    EXPECT_TRUE(waitFor([&] { return !answers.boxTexts.empty(); }));
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    ASSERT_EQ(answers.boxTexts.size(), 1u);
    EXPECT_NE(answers.boxTexts[0].find("HashKey"), std::string::npos) << answers.boxTexts[0];
    ASSERT_TRUE(guard && guard->isVisible());
    EXPECT_EQ(form->oServer->text(), "servidor");
    EXPECT_EQ(stored("MurvexServer"), "");
    EXPECT_EQ(OEMPRESA->oConfig->FieldGet("MurvexServer").text(), "");
    EXPECT_EQ(OEMPRESA->oConfig->FieldGet("MurvexPassword").text(), "");
    form->Close(true);
}
