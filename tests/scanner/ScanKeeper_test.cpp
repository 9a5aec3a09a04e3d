#include "scanner/keys/ScanKeeper.h"

#include "common/DeferredInput.h"
#include "kit/VirtualKeys.h"
#include "tests/support/HangGuard.h"
#include "touch/KeyUse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// A window that writes down the keys it gets: digits and letters as themselves, Enter as '|'.
class KeyLog : public QWidget
{
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        typed += (event->key() == Qt::Key_Return) ? QStringLiteral("|") : event->text();
    }
};

// A box that has a use for some keys only: a question answers Enter, Esc, S and N; a wait box
// only Esc (its one button). A question closes on its answer.
class Box : public KeyLog, public KeyUse
{
public:
    explicit Box(std::vector<int> used) : m_used(std::move(used)) {}
    bool usesKey(int vk) const override { return std::find(m_used.begin(), m_used.end(), vk) != m_used.end(); }
    bool closesOnAnswer = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        KeyLog::keyPressEvent(event);
        if (closesOnAnswer && usesKey(vkOf(event)))
            hide();
    }

private:
    std::vector<int> m_used;
};

// Sends a key as the window system would, stamped at the given millisecond.
void press(QWidget *receiver, int key, const QString &text, qulonglong stamp)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    down.setTimestamp(stamp);
    QApplication::sendEvent(receiver, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    up.setTimestamp(stamp + 1);
    QApplication::sendEvent(receiver, &up);
}

// A code as a scanner types it: one key every 6 ms, then Enter; pause runs after the
// given number of keys (the keys after it are delivered only then).
qulonglong scan(QWidget *receiver, const QString &code, qulonglong stamp, int pauseAfter = -1,
                const std::function<void()> &pause = {})
{
    for (int i = 0; i <= code.size(); ++i) {
        if (i == pauseAfter && pause)
            pause();
        if (i == code.size())
            press(receiver, Qt::Key_Return, "\r", stamp);
        else
            press(receiver, Qt::Key_0 + code[i].digitValue(), QString(code[i]), stamp);
        stamp += 6;
    }
    return stamp;
}

struct Keeper : ::testing::Test
{
    QPointer<KeyLog> capture = new KeyLog;
    KeyLog box;
    bool captureFree = false;
    int refused = 0;
    std::vector<QString> refusedCodes;

    void SetUp() override
    {
        ScanKeeper::instance().reset();
        ScanKeeper::instance().onRefused = [this](const std::vector<ScanKeeper::RefusedCode> &codes) {
            refused += int(codes.size());
            for (const ScanKeeper::RefusedCode &code : codes)
                refusedCodes.push_back(code.code);
        };
        ScanKeeper::instance().setTarget(capture, [this] { return captureFree; });
        // The catalogue of the capture form: the articles these tests scan.
        ScanKeeper::instance().isArticle = [](const QString &code) {
            return code == "8410000000001" || code == "8410000000002" || code == "8410000000003" ||
                   code == "8410000004350";
        };
    }
    // Three scans typed on the box while the form is busy, the second by typeSecond (which
    // answers the stamp after it): all three are kept whole, none reaches the box, and the
    // form gets them in order once it is free. Answers the stamp after the last.
    qulonglong threeScansKeptWhole(qulonglong stamp, const std::function<qulonglong(qulonglong)> &typeSecond)
    {
        capture->typed.clear();
        box.typed.clear();
        captureFree = false;
        stamp = scan(&box, "8410000000001", stamp);
        stamp = typeSecond(stamp + 30);
        stamp = scan(&box, "8410000000003", stamp + 30);
        QTest::qWait(3 * KeyRouting::scanGapMs);
        EXPECT_EQ(box.typed.toStdString(), "");
        EXPECT_EQ(ScanKeeper::instance().keptScans(), 3);
        captureFree = true;
        ScanKeeper::instance().deliverWhenFree();
        EXPECT_EQ(capture->typed.toStdString(), "8410000000001|8410000000002|8410000000003|");
        return stamp + 1000;
    }
    void TearDown() override
    {
        ScanKeeper::instance().setTarget(nullptr, {});
        ScanKeeper::instance().onRefused = nullptr;
        ScanKeeper::instance().isArticle = nullptr;
        delete capture.data();
    }
};

} // namespace

TEST_F(Keeper, ScansWhileABoxAsksGoToTheCaptureFormAfterwardsInOrder)
{
    qulonglong stamp = 1000;
    stamp = scan(&box, "8430003", stamp);
    stamp = scan(&box, "1234", stamp + 200);
    QTest::qWait(2 * KeyRouting::scanGapMs);
    // The box's Enter never came: the question stays unanswered.
    EXPECT_EQ(box.typed, "");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 2);
    EXPECT_EQ(capture->typed, "");

    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed, "8430003|1234|");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);

    // A key typed on the form itself, now that it holds the keyboard, goes in as it comes.
    press(capture, Qt::Key_5, "5", stamp + 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return capture->typed == "8430003|1234|5"; }, hangGuardMs)) << capture->typed.toStdString();
}

TEST_F(Keeper, APersonsKeysStillAnswerTheBox)
{
    // Keys well apart: each is held for a moment, then given to the box as it came.
    struct Case
    {
        int key;
        QString text;
        QString logged;
    } cases[] = {{Qt::Key_Return, "\r", "|"}, {Qt::Key_N, "n", "n"}, {Qt::Key_S, "s", "s"}};
    qulonglong stamp = 5000;
    QString expected;
    for (const Case &c : cases) {
        press(&box, c.key, c.text, stamp);
        stamp += 400;
        expected += c.logged;
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == expected; }, hangGuardMs)) << c.logged.toStdString();
    }
    // Two keys faster than a person usually types, yet slower than a scanner: still a person's.
    press(&box, Qt::Key_N, "n", stamp);
    press(&box, Qt::Key_S, "s", stamp + 2 * KeyRouting::scanGapMs);
    expected += "ns";
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == expected; }, hangGuardMs));
    press(&box, Qt::Key_S, "s", stamp + 400);
    press(&box, Qt::Key_Return, "\r", stamp + 400 + 2 * KeyRouting::scanGapMs);
    expected += "s|";
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == expected; }, hangGuardMs));
    EXPECT_EQ(box.typed, expected);
    EXPECT_EQ(capture->typed, "");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);
}

// A scanner at 1 ms a key presses a doubled digit again as it lets it go, in the same
// millisecond, and the window system marks that press a repeat: it is the scan's key all the same.
TEST_F(Keeper, AScannersDoubledDigitMarkedAsARepeatStaysInItsCode)
{
    captureFree = true;
    const QString code = "8410000000001";
    qulonglong stamp = 30000;
    for (int i = 0; i <= code.size(); ++i, ++stamp) {
        const bool enter = i == code.size();
        const int key = enter ? int(Qt::Key_Return) : Qt::Key_0 + code[i].digitValue();
        const QString text = enter ? QString("\r") : QString(code[i]);
        const bool doubled = !enter && i > 0 && code[i] == code[i - 1];
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text, doubled);
        down.setTimestamp(stamp);
        QApplication::sendEvent(capture, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        up.setTimestamp(stamp + 1);
        QApplication::sendEvent(capture, &up);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return capture->typed == "8410000000001|"; }, hangGuardMs))
        << capture->typed.toStdString();
    EXPECT_TRUE(refusedCodes.empty());
}

// A key held down on the capture form: its press is typed as it comes, its repeats (the window
// system marks them) are refused as one once they stop, and never run into the scan after them.
TEST_F(Keeper, AHeldKeysRepeatsOnTheFormAreRefusedAsOne)
{
    captureFree = true;
    qulonglong stamp = 31000;
    const auto zero = [&](bool repeat) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, "0", repeat);
        down.setTimestamp(stamp);
        QApplication::sendEvent(capture, &down);
    };
    zero(false);
    stamp += 250;
    for (int i = 0; i < 10; ++i, stamp += 30)
        zero(true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, "0");
    up.setTimestamp(stamp);
    QApplication::sendEvent(capture, &up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refusedCodes.empty(); }, hangGuardMs));
    EXPECT_EQ(refusedCodes, std::vector<QString>{"0000000000"});
    scan(capture, "8410000000001", stamp + 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return capture->typed == "08410000000001|"; }, hangGuardMs))
        << capture->typed.toStdString();
}

TEST_F(Keeper, TextFieldsTakeScansAsTyping)
{
    QLineEdit search;
    scan(&search, "777", 9000);
    EXPECT_EQ(search.text(), "777");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);
}

// A field that expects no code (the server's address) never gets a scan, nor accepts it with
// the scan's Enter, whether the Enter follows the digits at once or after a pause.
TEST_F(Keeper, AFieldThatExpectsNoCodeNeverAcceptsAScan)
{
    ScanKeeper::instance().setTarget(nullptr, {});  // no document open: a scan is refused
    QWidget settings;
    auto *address = new QLineEdit(&settings);
    ScanKeeper::refuseScansIn(&settings);
    int accepted = 0;
    QObject::connect(address, &QLineEdit::returnPressed, [&] { ++accepted; });
    // Keys from the window system (the keys the program types itself always reach the field).
    const auto key = [&](int code, const QString &text, qulonglong stamp) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier, text);
            event.setTimestamp(stamp);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(address, &event);  // sendEvent would unmark it
        }
    };
    qulonglong stamp = 12000;
    const struct
    {
        const char *what;
        int pauseAfterKey;  // 0: none
        int enterAfter;
    } cases[] = {
        {"the Enter at once", 0, 6},
        {"the Enter 200 ms after the digits", 0, 200},
        {"the Enter 500 ms after the digits", 0, 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        refusedCodes.clear();
        int typed = 0;
        for (QChar digit : QString("8410000008371")) {
            key(Qt::Key_0 + digit.digitValue(), QString(digit), stamp);
            stamp += ++typed == c.pauseAfterKey ? 150 : 5;
        }
        key(Qt::Key_Return, "\r", stamp + qulonglong(c.enterAfter));
        stamp += 2000;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refusedCodes.empty(); }, hangGuardMs));
        EXPECT_EQ(refusedCodes, std::vector<QString>{"8410000008371"});
        EXPECT_EQ(address->text().toStdString(), "");
        EXPECT_EQ(accepted, 0);
    }
}

TEST_F(Keeper, ScansLeftWhenTheFormGoesAreRefusedAloud)
{
    scan(&box, "4001", 12000);
    delete capture.data();
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused == 1; }, hangGuardMs));
    EXPECT_EQ(box.typed, "");
}

// The window's thread is busy, or an event loop leaves the input queued (an animation, a wait
// before its window shows), while a scanner types: its keys come late, after timers that
// were due meanwhile. Every scan still comes out whole, exactly once, in order.
TEST_F(Keeper, KeysDeliveredAfterAStallStillMakeExactScans)
{
    const auto busyThread = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4 * KeyRouting::scanGapMs));
        QCoreApplication::processEvents();  // the loop turns before the queued keys come
    };
    const auto inputHeld = [] {
        const DeferredInput held;
        QTest::qWait(4 * KeyRouting::scanGapMs);
    };
    const struct
    {
        const char *what;
        std::function<void()> pause;
        int after;  // keys of the second scan typed before the pause
    } cases[] = {
        {"busy after the first key", busyThread, 1},   {"busy in the middle", busyThread, 6},
        {"busy before the Enter", busyThread, 13},     {"busy between scans", busyThread, 0},
        {"held after the first key", inputHeld, 1},    {"held in the middle", inputHeld, 7},
        {"held before the Enter", inputHeld, 13},      {"held between scans", inputHeld, 0},
    };
    qulonglong stamp = 20000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stamp = threeScansKeptWhole(
            stamp, [&](qulonglong at) { return scan(&box, "8410000000002", at, c.after, c.pause); });
    }
    EXPECT_EQ(refused, 0);
}

// Shift held for capitals and symbols is part of a scan, not the end of it.
TEST_F(Keeper, ShiftInsideAScanDoesNotCutIt)
{
    qulonglong stamp = 30000;
    const auto key = [&](int code, const QString &text) {
        press(&box, code, text, stamp);
        stamp += 3;
    };
    key(Qt::Key_8, "8");
    key(Qt::Key_Shift, "");
    key(Qt::Key_A, "A");
    key(Qt::Key_Percent, "%");
    key(Qt::Key_Shift, "");
    key(Qt::Key_1, "1");
    key(Qt::Key_Return, "\r");
    QTest::qWait(3 * KeyRouting::scanGapMs);
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed, "8A%1|");
    EXPECT_EQ(box.typed, "");
}

// With no capture form open, a scan is refused aloud with its code; a person's key still
// reaches the window it was typed on.
TEST_F(Keeper, ScansWithNoFormToTakeThemAreRefusedWithTheirCodes)
{
    ScanKeeper::instance().setTarget(nullptr, {});
    scan(&box, "8430003", 40000);
    // Two keys and Enter at a scanner's pace are no scan's run: a person's keys, to the box.
    scan(&box, "77", 40500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == "77|"; }, hangGuardMs)) << box.typed.toStdString();
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"8430003"}));
    press(&box, Qt::Key_S, "s", 41000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == "77|s"; }, hangGuardMs));
}

// From the tap on a new document the form is on its way: scans made meanwhile wait for it,
// and are refused if it never comes.
TEST_F(Keeper, ScansMadeWhileAFormIsOnItsWayWaitForIt)
{
    ScanKeeper::instance().setTarget(nullptr, {});
    ScanKeeper::instance().expectTarget();
    scan(&box, "4000001", 50000);
    scan(&box, "4000002", 50100);
    ScanKeeper::instance().setTarget(capture, [this] { return captureFree; });
    EXPECT_EQ(refused, 0);
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed, "4000001|4000002|");

    ScanKeeper::instance().setTarget(nullptr, {});
    ScanKeeper::instance().expectTarget();
    scan(&box, "4000003", 51000);
    ScanKeeper::instance().endExpecting();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refusedCodes.empty(); }, hangGuardMs));
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"4000003"}));
}

// A person's keys typed while a scan waits for the form go where they were typed at once; the
// scan is typed into the form once it takes codes again.
TEST_F(Keeper, APersonsKeysDoNotWaitBehindAKeptScan)
{
    qulonglong stamp = scan(&box, "4001", 60000);
    scan(&box, "52", stamp + 200);
    QTest::qWait(3 * KeyRouting::scanGapMs);
    // The person's keys went to the box they were typed on; the scan waits for the form.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == "52|"; }, hangGuardMs)) << box.typed.toStdString();
    EXPECT_EQ(capture->typed.toStdString(), "");
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "4001|");
}



// A code typed key by key with its own gaps (ms before each key after the first), then Enter.
qulonglong typeWithGaps(QWidget *receiver, const QString &code, qulonglong stamp, const std::vector<int> &gaps)
{
    for (int i = 0; i <= code.size(); ++i) {
        if (i > 0)
            stamp += qulonglong(gaps[size_t(std::min<int>(i - 1, int(gaps.size()) - 1))]);
        if (i == code.size())
            press(receiver, Qt::Key_Return, "\r", stamp);
        else
            press(receiver, Qt::Key_0 + code[i].digitValue(), QString(code[i]), stamp);
    }
    return stamp;
}

// A person's key glued to a scan on a question, decided while the catalogue cannot be asked (a
// statement of its database running its steps): the decision waits for it, then the catalogue
// gives the `n` to the question and the code to the form.
TEST_F(Keeper, ADecisionWaitsForTheCatalogueToAnswer)
{
    bool stepping = true;
    ScanKeeper::instance().isArticle = [&](const QString &code) -> std::optional<bool> {
        if (stepping)
            return std::nullopt;
        return code == "8410000000001";
    };
    Box question({Vk::Return, Vk::Escape, 'S', 'N'});
    captureFree = false;
    press(&question, Qt::Key_N, "n", 90000);
    typeWithGaps(&question, "8410000000001", 90020, {3});
    QTest::qWait(3 * int(KeyRouting::stallMs));
    EXPECT_TRUE(ScanKeeper::instance().scanUnderWay());
    EXPECT_EQ(question.typed.toStdString(), "");
    stepping = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return question.typed == "n"; }, hangGuardMs)) << question.typed.toStdString();
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "8410000000001|");
    EXPECT_TRUE(refusedCodes.empty());
}

// A person answers the form's question with `n` and types a code by hand right after: each key
// goes, once the one before has been handled, to the window that holds the keyboard then.
TEST_F(Keeper, APersonsKeysGoOneAtATimeToTheWindowHoldingTheKeyboard)
{
    capture->setGeometry(0, 0, 400, 300);
    capture->show();
    captureFree = true;
    qulonglong stamp = 80000;
    for (int gap : {80, 90, 100, 110}) {
        SCOPED_TRACE(gap);
        Box question({Vk::Return, Vk::Escape, 'S', 'N'});
        question.closesOnAnswer = true;
        question.setGeometry(50, 50, 200, 100);
        question.show();
        // The form holds the keyboard again once its question has gone.
        ScanKeeper::instance().setTarget(capture, [&] { return !question.isVisible(); });
        capture->typed.clear();
        // Until the question has its answer the keys are addressed to it.
        press(&question, Qt::Key_N, "n", stamp);
        stamp = typeWithGaps(&question, "841", stamp + qulonglong(gap), {150, 200, 120}) + 1000;
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture->typed == "841|"; }, hangGuardMs)) << capture->typed.toStdString();
        EXPECT_EQ(question.typed.toStdString(), "n");
    }
    EXPECT_EQ(refused, 0);
}

// A person's `n` on the question and a scan 30-80 ms after it: the scan's code (an article,
// which the code with the `n` is not) gives the `n` to the question and the code to the form.
TEST_F(Keeper, APersonsKeyRightBeforeAScanAnswersTheBox)
{
    qulonglong stamp = 90000;
    for (int gap : {30, 45, 60, 80}) {
        SCOPED_TRACE(gap);
        Box question({Vk::Return, Vk::Escape, 'S', 'N'});
        capture->typed.clear();
        captureFree = false;
        press(&question, Qt::Key_N, "n", stamp);
        stamp = typeWithGaps(&question, "8410000004350", stamp + qulonglong(gap), {3}) + 1000;
        EXPECT_TRUE(QTest::qWaitFor([&] { return question.typed == "n"; }, hangGuardMs)) << question.typed.toStdString();
        captureFree = true;
        ScanKeeper::instance().deliverWhenFree();
        EXPECT_EQ(capture->typed.toStdString(), "8410000004350|");
    }
    // A scanner whose first digit the display read 45 ms early on the same box: no answer.
    Box question({Vk::Return, Vk::Escape, 'S', 'N'});
    capture->typed.clear();
    captureFree = false;
    typeWithGaps(&question, "8410000004350", stamp, {45, 3});
    EXPECT_TRUE(QTest::qWaitFor([] { return ScanKeeper::instance().keptScans() == 1; }, hangGuardMs));
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "8410000004350|");
    EXPECT_EQ(question.typed.toStdString(), "");
    EXPECT_EQ(refused, 0);
}


