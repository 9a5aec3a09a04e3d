#include "scanner/Ajustes.h"

#include "CaughtRefusals.h"

#include "common/AnsiLiteral.h"
#include "common/Parametros.h"
#include "common/ProgramName.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "forms/TEdit.h"
#include "kit/TLabel.h"
#include "kit/TSwitch.h"
#include "kit/TButtonEx.h"
#include "kit/TTabsFolder.h"
#include "touch/TKB.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ScannerParametros.h"
#include "serverlink/MurvexConnection.h"
#include "common/ErrorObject.h"
#include "kit/TLabel.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/WhenShown.h"
#include "touch/TMetroMsg.h"
#include "touch/FocusTyping.h"
#include "touch/Monitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <fstream>

namespace {

std::string fakeDigest(const std::string &text)
{
    return "DIGEST(" + text + ")";
}

// A company database of its own in a temporary program folder, open, and the scanner's
// preferences loaded from there.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(m_dir.file("Murvex.key")) << "CompanyPassword=Clave-Empresa-16\nHashKey=0123456789ABCDEF\n";
        resetModuleRegistry();
        TMurvexModule::setPasswordSource({});
        MURVEXINIT();
        SELFNAME("Murvex");
        setMonitorOverride(QRect(0, 0, 1280, 800));
        auto prefs = std::make_shared<TParametros>();
        prefs->Cargar();
        OPARAMETROS = prefs;
        OEMPRESA = TEmpresa::New();
        ASSERT_TRUE(OEMPRESA->Crear());
        ASSERT_TRUE(OEMPRESA->lOpen);
        resetMurvexTest();
    }

    void TearDown() override
    {
        if (OEMPRESA && OEMPRESA->lOpen)
            OEMPRESA->Cerrar(true);
        OEMPRESA.reset();
        OPARAMETROS.reset();
        setMonitorOverride(std::nullopt);
        resetModuleRegistry();
    }

    Value config(const char *field) const { return OEMPRESA->oConfig->FieldGet(field); }
    void setConfig(const char *field, const Value &value) const
    {
        ASSERT_TRUE(OEMPRESA->oConfig->FastEdit());
        OEMPRESA->oConfig->FieldPut(field, value);
        ASSERT_TRUE(OEMPRESA->oConfig->FastUpdate());
    }

    // Opens the form as the side menu does, lets edit change it, presses OK.
    void acceptSettings(const std::function<void(TAjustes &)> &edit)
    {
        QPointer<TAjustes> form = new TAjustes(nullptr);
        form->Show();
        edit(*form);
        form->BtnOkClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!form || !form->isVisible());
    }

    OwnProgramFolder m_dir;
};

}  // namespace

TEST(SettingsPassword, WhatIsStored)
{
    const struct
    {
        const char *edited, *stored, *expected;
    } cases[] = {
        {"", "", ""},
        {"", "0A0B0C0D1111", ""},                          // cleared: no password
        {"0A0B0C0D1111", "0A0B0C0D1111", "0A0B0C0D1111"},  // untouched: the digest stays
        {"secreto", "0A0B0C0D1111", "DIGEST(secreto)"},    // typed: its digest, never the text
        {"secreto", "", "DIGEST(secreto)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingsPasswordToStore(c.edited, c.stored, fakeDigest), c.expected) << c.edited << " / " << c.stored;
}

TEST_F(SettingsTest, OkStoresTheConnectionSettingsAndThePasswordOnlyAsItsDigest)
{
    acceptSettings([](TAjustes &form) {
        // As copied from a browser's address bar: the name alone is stored.
        form.oServer->SetValue(std::string("https://servidor.ejemplo/"));
        form.oUser->SetValue(std::string("lector"));
        form.oPassword->SetValue(std::string("secreto"));
        form.oIdScanner->SetValue(std::string("007"));
        form.oTienda->SetValue(std::string("12"));
    });
    EXPECT_EQ(config("MurvexServer").text(), "servidor.ejemplo");
    EXPECT_EQ(config("MurvexUsername").text(), "lector");
    EXPECT_EQ(config("IdScanner").number(), 7);
    EXPECT_EQ(config("Tienda").text(), "12");
    const std::string digest = config("MurvexPassword").text();
    EXPECT_EQ(digest.size(), 48u);
    EXPECT_EQ(digest.find("secreto"), std::string::npos);
    EXPECT_EQ(digest, OEMPRESA->HashClave("secreto", Value(std::string(SettingsWords::passwordSalt))));

    // Untouched, the stored digest stays as it is (it is not hashed again).
    acceptSettings([](TAjustes &form) { EXPECT_EQ(form.oPassword->xValue().text().size(), 48u); });
    EXPECT_EQ(config("MurvexPassword").text(), digest);

    // Cleared, no password is stored.
    acceptSettings([](TAjustes &form) { form.oPassword->SetValue(std::string()); });
    EXPECT_EQ(config("MurvexPassword").text(), "");
}

TEST_F(SettingsTest, TheScannerNumberKeepsAtMostFourDigits)
{
    acceptSettings([](TAjustes &form) {
        form.oIdScanner->setText("123456");
        EXPECT_EQ(form.oIdScanner->text(), "1234");
    });
    EXPECT_EQ(config("IdScanner").number(), 1234);
}

TEST_F(SettingsTest, TheScannerNumberSaysEachDeviceNeedsItsOwn)
{
    QPointer<TAjustes> form = new TAjustes(nullptr);
    form->Show();
    form->oTabsFolder1->setOption(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->oScannerNote);
    EXPECT_EQ(form->oScannerNote->cCaption(), "Cada lector necesita su propio número."_ansi);
    EXPECT_TRUE(form->oScannerNote->isVisible());
    // On the scanner number's row, right of its edit, not over it.
    EXPECT_EQ(form->oScannerNote->parentWidget(), form->oIdScanner->parentWidget());
    EXPECT_GE(form->oScannerNote->x(), form->oIdScanner->geometry().right());
    EXPECT_GT(form->oScannerNote->width(), 0);
    form->grab().save(QString::fromStdString(std::string(TEST_BINARY_DIR) + "/settings-scanner-note.png"));
    form->Close(true);
}

TEST_F(SettingsTest, SwitchesShowAndStoreThePreferences)
{
    acceptSettings([](TAjustes &form) {
        EXPECT_TRUE(form.oEfectos->lValue());
        EXPECT_TRUE(form.oScanner->lValue());
        EXPECT_FALSE(form.oTarifas->lValue());
        form.Label8Click();
        form.Label9Click();
    });
    TParametros read;
    read.Cargar();
    EXPECT_FALSE(read.Efectos);
    EXPECT_TRUE(read.ScannerIngles);
    EXPECT_TRUE(read.TarifasInventarios);
}

TEST_F(SettingsTest, AMissingHashKeyIsAPlainMessageAndTheFormKeepsWhatWasTyped)
{
    std::ofstream(m_dir.file("Murvex.key"), std::ios::trunc) << "CompanyPassword=Clave-Empresa-16\n";
    setConfig("MurvexServer", std::string("antes"));
    int programErrors = 0;
    const ErrorHandler previous = setErrorHandler([&](const ErrorObject &) { ++programErrors; });
    std::string shown;
    whenShown<TMetroMsg>([&](TMetroMsg *box) {
        shown = box->oTexto->cCaption();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QPointer<TAjustes> form = new TAjustes(nullptr);
    form->Show();
    form->oServer->SetValue(std::string("https://tienda.example"));
    form->oPassword->SetValue(std::string("secreto"));
    form->BtnOkClick();
    setErrorHandler(previous);

    EXPECT_EQ(programErrors, 0);
    EXPECT_NE(shown.find("HashKey"), std::string::npos) << shown;
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(form->oServer->xValue().text(), "https://tienda.example");
    EXPECT_EQ(form->oPassword->xValue().text(), "secreto");
    EXPECT_EQ(config("MurvexServer").text(), "antes");
    form->Close(true);
}

TEST_F(SettingsTest, CancelStoresNothing)
{
    setConfig("MurvexServer", std::string("antes"));
    QPointer<TAjustes> form = new TAjustes(nullptr);
    form->Show();
    form->oServer->SetValue(std::string("despues"));
    form->oEfectos->setValue(false);
    form->BtnCancelClick();
    EXPECT_EQ(config("MurvexServer").text(), "antes");
    TParametros read;
    read.Cargar();
    EXPECT_TRUE(read.Efectos);
}

// The docked keyboard takes the bottom of the screen: while it is open "Aceptar" and
// "Cancelar" stay above it, at the kiosk's full HD screen and at 1024 x 768; the form takes
// its place back when the keyboard closes.
TEST_F(SettingsTest, TheKeyboardLeavesAcceptAndCancelInSight)
{
    for (const QRect monitor : {QRect(0, 0, 1920, 1080), QRect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(monitor.width());
        setMonitorOverride(monitor);
        QPointer<TAjustes> form = new TAjustes(nullptr);
        form->Show();
        QTest::qWait(20);
        const QRect before = form->geometry();
        form->oTabsFolder1->setOption(2);
        form->oServer->setFocus();
        form->ServerClick(form->oServer);
        QTest::qWait(20);
        ASSERT_TRUE(form->oKB);
        const int keyboardTop = form->oKB->geometry().top();
        for (TButtonEx *button : {form->oBtnOk, form->oBtnCancel}) {
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_LE(onScreen.bottom(), keyboardTop) << onScreen.bottom();
            EXPECT_GE(onScreen.top(), monitor.top());
        }
        EXPECT_TRUE(form->oServer->mapToGlobal(QPoint(0, form->oServer->height())).y() <= keyboardTop);
        // The screen as the assistant sees it: the form above the keyboard.
        QPixmap screen(monitor.size());
        screen.fill(Qt::black);
        QPainter painter(&screen);
        painter.drawPixmap(form->geometry().topLeft(), form->grab());
        painter.drawPixmap(form->oKB->geometry().topLeft(), form->oKB->grab());
        painter.end();
        screen.save(QString(TEST_BINARY_DIR "/settings-keyboard-%1.png").arg(monitor.width()));

        form->ServerExit(form->oServer, nullptr);
        EXPECT_FALSE(form->oKB);
        EXPECT_EQ(form->geometry(), before);
        form->Close(true);
        QTest::qWait(20);
    }
}

namespace {

// A scanner's code and Enter as the window system hands them over, a key every 4 ms.
void scanInto(QWidget *receiver, const QString &code, qulonglong stamp)
{
    for (QChar character : code + "\r") {
        const bool enter = character == '\r';
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, enter ? int(Qt::Key_Return) : Qt::Key_0 + character.digitValue(), Qt::NoModifier,
                            QString(character));
            event.setTimestamp(stamp);
            // As QTest does: sendEvent() would mark it as the program's own.
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(receiver, &event);
        }
        stamp += 4;
    }
}

}  // namespace

// A code scanned into the server's edit is refused with its code, and its Enter accepts
// nothing: the stored address stays. The on-screen keyboard still types there, and a text
// field of another window (one that expects a code) still takes a scan as typing.
TEST_F(SettingsTest, AScanIntoAnEditIsRefusedWhileTheOnScreenKeyboardStillTypes)
{
    setConfig("MurvexServer", std::string("servidor.tienda"));
    ScanKeeper &keeper = ScanKeeper::instance();
    keeper.setTarget(nullptr, {});
    CaughtRefusals caught;
    std::vector<std::string> &refused = caught.codes;
    // An accepted scan would test the connection and say so.
    std::vector<std::string> boxes;
    QTimer answerBoxes;
    QObject::connect(&answerBoxes, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = dynamic_cast<TMetroMsg *>(window); box && box->isVisible()) {
                boxes.push_back(box->oTexto->cCaption());
                box->Close(true, false);
            }
    });
    answerBoxes.start(20);

    QPointer<TAjustes> form = new TAjustes(nullptr);
    form->Show();
    form->oTabsFolder1->setOption(2);
    form->oServer->setFocus();
    scanInto(form->oServer, "8410000008371", 9000000);
    QTest::qWait(10);
    EXPECT_EQ(refused, std::vector<std::string>{"8410000008371"});
    ASSERT_TRUE(form && form->isVisible()) << "the scan's Enter accepted the settings";
    EXPECT_EQ(form->oServer->xValue().text(), "servidor.tienda");
    EXPECT_TRUE(boxes.empty());

    // The on-screen keyboard's keys come from the program, not the window system.
    form->oServer->setCursorPosition(int(form->oServer->text().size()));
    for (const char *character : {".", "e", "s"})
        sendStroke(form->oServer, KeyStroke{0, character});
    EXPECT_EQ(form->oServer->xValue().text(), "servidor.tienda.es");
    form->BtnCancelClick();
    EXPECT_EQ(config("MurvexServer").text(), "servidor.tienda");

    QLineEdit codeField;
    codeField.show();
    scanInto(&codeField, "8410000008371", 9100000);
    QTest::qWait(10);
    EXPECT_EQ(codeField.text(), "8410000008371");
    EXPECT_EQ(refused.size(), 1u);
}

// With the docked keyboard open, a tap on "Aceptar" or "Cancelar" first moves the focus out
// of the edit, which puts the keyboard away and the form back down. The finger stays where it
// pressed: the button pressed is still the button taken, at the first tap, and the form is in
// its place again once the tap is over.
TEST_F(SettingsTest, ATapOnAnAnswerWithTheKeyboardOpenIsTakenAtOnce)
{
    setMonitorOverride(QRect(0, 0, 1920, 1080));
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "Aceptar" : "Cancelar");
        QPointer<TAjustes> form = new TAjustes(nullptr);
        form->Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        const QRect before = form->geometry();
        form->oTabsFolder1->setOption(2);
        form->oServer->setFocus();
        form->ServerClick(form->oServer);
        ASSERT_TRUE(form->oKB);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->geometry() != before; })) << "the form above the keyboard";

        TButtonEx *button = accept ? form->oBtnOk : form->oBtnCancel;
        int taken = 0;
        button->OnClick = [&](TButtonEx *) { ++taken; };
        QWindow *window = form->windowHandle();
        const QPoint finger = button->mapToGlobal(button->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, window->mapFromGlobal(finger));
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(finger));
        EXPECT_EQ(taken, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->oKB && form->geometry() == before; }))
            << "the keyboard put away and the form in its place after the tap";
        form->Close(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A person typing the server's address fast, with a pair of keys rolled over (the second 15-40
// ms after the first): every key reaches the field, in order, and nothing is refused as a code.
// Only a scanner's whole code with its Enter is refused there.
TEST_F(SettingsTest, AnAddressTypedFastWithARollOverReachesTheField)
{
    ScanKeeper &keeper = ScanKeeper::instance();
    keeper.setTarget(nullptr, {});
    CaughtRefusals caught;
    std::vector<std::string> &refused = caught.codes;
    const QString address = "servidor.tienda.test";
    const struct
    {
        const char *what;
        int rolledAt;  // the key that comes 15-40 ms after the one before it
        int rollMs;
        std::vector<int> gaps;  // a typist's gaps, in turn
    } cases[] = {
        {"a roll-over at the start", 1, 22, {45, 70, 55, 80, 40}},
        {"a roll-over in the middle", 9, 25, {40, 60, 50, 80}},
        {"a roll-over at the end", 19, 21, {60, 45, 75}},
        {"two roll-overs, at a typist's fastest", 5, 15, {40, 41, 42}},
    };
    qulonglong stamp = 9500000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        refused.clear();
        QPointer<TAjustes> form = new TAjustes(nullptr);
        form->Show();
        form->oTabsFolder1->setOption(2);
        form->oServer->setFocus();
        form->oServer->setText(QString());
        for (int i = 0; i < address.size(); ++i) {
            if (i > 0)
                stamp += qulonglong(i == c.rolledAt || (std::string(c.what).find("two") == 0 && i == c.rolledAt + 6)
                                        ? c.rollMs
                                        : c.gaps[size_t(i) % c.gaps.size()]);
            const QChar character = address.at(i);
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, int(character.toUpper().unicode()), Qt::NoModifier, QString(character));
                event.setTimestamp(stamp);
                QSpontaneKeyEvent::setSpontaneous(&event);
                QApplication::instance()->notify(form->oServer, &event);
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !keeper.scanUnderWay(); }, 30000));
        EXPECT_EQ(form->oServer->text(), address);
        EXPECT_TRUE(refused.empty());
        // A scan at the end is still refused whole, and its Enter accepts nothing.
        stamp += 500;
        scanInto(form->oServer, "8410000008371", stamp);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refused.empty(); }, 30000));
        EXPECT_EQ(refused, std::vector<std::string>{"8410000008371"});
        EXPECT_EQ(form->oServer->text(), address);
        ASSERT_TRUE(form && form->isVisible());
        form->BtnCancelClick();
        QTest::qWait(20);
        stamp += 5000;
    }
}
