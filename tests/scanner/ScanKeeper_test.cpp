#include "scanner/ScanKeeper.h"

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
        QTest::qWait(3 * ScanKeeper::scanGapMs);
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
    stamp = scan(&box, "12", stamp + 200);
    QTest::qWait(2 * ScanKeeper::scanGapMs);
    // The box's Enter never came: the question stays unanswered.
    EXPECT_EQ(box.typed, "");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 2);
    EXPECT_EQ(capture->typed, "");

    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed, "8430003|12|");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);

    // A key typed on the form itself reaches it once it is known to be no scan's first key.
    press(capture, Qt::Key_5, "5", stamp + 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return capture->typed == "8430003|12|5"; }, hangGuardMs)) << capture->typed.toStdString();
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
    press(&box, Qt::Key_S, "s", stamp + 2 * ScanKeeper::scanGapMs);
    expected += "ns";
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == expected; }, hangGuardMs));
    press(&box, Qt::Key_S, "s", stamp + 400);
    press(&box, Qt::Key_Return, "\r", stamp + 400 + 2 * ScanKeeper::scanGapMs);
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
        {"a pause of 150 ms after the seventh digit", 7, 6},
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
        std::this_thread::sleep_for(std::chrono::milliseconds(4 * ScanKeeper::scanGapMs));
        QCoreApplication::processEvents();  // the loop turns before the queued keys come
    };
    const auto inputHeld = [] {
        const DeferredInput held;
        QTest::qWait(4 * ScanKeeper::scanGapMs);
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
    QTest::qWait(3 * ScanKeeper::scanGapMs);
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
    scan(&box, "77", 40500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusedCodes.size() == 2; }, hangGuardMs));
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"8430003", "77"}));
    press(&box, Qt::Key_S, "s", 41000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == "s"; }, hangGuardMs));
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

// Keys typed on the capture form while scans kept for it wait (the form does not take keys
// yet) come after those scans, never before them.
TEST_F(Keeper, KeysOnTheFormWaitBehindTheScansKeptForIt)
{
    qulonglong stamp = scan(&box, "4001", 60000);
    scan(capture, "52", stamp + 200);
    QTest::qWait(3 * ScanKeeper::scanGapMs);
    EXPECT_EQ(capture->typed.toStdString(), "");
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "4001|52|");
}

// A scanner slowed down (its keys stamped farther apart than the gap, as when the window
// system itself is starved): the pieces of a scan belong to it up to its Enter, which never
// reaches the box in the way, and the pieces after a cut are never handed to the box either.
TEST_F(Keeper, AScanCutByAPauseOfTheScannerStaysWholeUpToItsEnter)
{
    const struct
    {
        const char *what;
        std::vector<int> pausesAfter;  // keys of the second scan typed before each pause
        bool waitOut;                  // the pause also passes on the program's clock
        int pauseMs = 3 * ScanKeeper::scanGapMs;
    } cases[] = {
        {"a pause before the Enter", {13}, false},
        {"a pause before the Enter, waited out", {13}, true},
        {"a pause in the middle", {6}, false},
        {"one key between two pauses", {5, 6}, true},
        {"one key and the Enter after the pauses", {12, 13}, true},
        {"three pauses", {2, 7, 13}, false},
        {"a shorter pause after the first key", {1}, false, 2 * ScanKeeper::scanGapMs},
        {"a shorter pause after the first key, waited out", {1}, true, 2 * ScanKeeper::scanGapMs},
    };
    qulonglong stamp = 40000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stamp = threeScansKeptWhole(stamp, [&](qulonglong at) {
            const QString code = "8410000000002";
            for (int i = 0; i <= code.size(); ++i) {
                if (std::find(c.pausesAfter.begin(), c.pausesAfter.end(), i) != c.pausesAfter.end()) {
                    at += qulonglong(c.pauseMs);
                    if (c.waitOut)
                        QTest::qWait(c.pauseMs);
                }
                if (i == code.size())
                    press(&box, Qt::Key_Return, "\r", at);
                else
                    press(&box, Qt::Key_0 + code[i].digitValue(), QString(code[i]), at);
                at += 4;
            }
            return at;
        });
    }
    EXPECT_EQ(refused, 0);

    // Once the scan has its Enter, a person's Enter answers the box again.
    box.typed.clear();
    press(&box, Qt::Key_Return, "\r", stamp);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.typed == "|"; }, hangGuardMs));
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

// A slower scanner (30 ms a key) paused after its first keys while a wait box, which has no use
// for a digit, holds the keyboard: timing cannot tell those keys from a person's, the code can
// (the whole is an article): they are the start of the scan, never the box's. A digit with no
// scan after it is refused aloud.
TEST_F(Keeper, KeysTheWindowCannotUseStayTheStartOfAScan)
{
    Box wait({Vk::Escape});
    const struct
    {
        const char *what;
        std::vector<int> gaps;  // before the second key, the third, and every later one
    } cases[] = {
        {"a pause after the first key", {200, 30}},
        {"a slow second key, then a pause", {60, 200, 30}},
        {"the first key alone a long while", {600, 30}},
        {"a pause after each of the first three keys", {70, 75, 90, 30}},
    };
    qulonglong stamp = 70000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        capture->typed.clear();
        captureFree = false;
        std::vector<int> gaps = c.gaps;
        stamp = typeWithGaps(&wait, "8410000000001", stamp, gaps) + 1000;
        EXPECT_TRUE(QTest::qWaitFor([] { return ScanKeeper::instance().keptScans() == 1; }, hangGuardMs));
        captureFree = true;
        ScanKeeper::instance().deliverWhenFree();
        EXPECT_EQ(capture->typed.toStdString(), "8410000000001|");
        EXPECT_EQ(wait.typed.toStdString(), "");
    }
    EXPECT_EQ(refused, 0);

    captureFree = false;
    press(&wait, Qt::Key_8, "8", stamp);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused == 1; }, hangGuardMs));
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"8"}));
    EXPECT_EQ(wait.typed.toStdString(), "");
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "8410000000001|");
}

// Keys that come while the catalogue cannot answer (a statement of its database running its
// steps, or a download replacing it while the form the scans are for is on its way) wait for
// it, in order: the whole catalogue then vouches for a code whose first keys the scanner typed
// with pauses, as it would at any other time.
TEST_F(Keeper, KeysWaitForTheCatalogueToAnswer)
{
    bool stepping = false;
    bool downloading = false;
    bool downloaded = false;
    ScanKeeper::instance().catalogueBusy = [&] { return stepping; };
    ScanKeeper::instance().catalogueReplaced = [&] { return downloading; };
    ScanKeeper::instance().isArticle = [&](const QString &code) {
        return !stepping && !downloading && (downloaded || code == "8410000000001") &&
               (code == "8410000000001" || code == "8410000010488");
    };
    Box wait({Vk::Escape});
    const std::vector<int> pauses{70, 75, 90, 30};  // its tail, 410000010488, reads as a UPC-A
    struct
    {
        const char *what;
        bool *cannotAnswer;
        bool expect;  // the form is on its way
        const char *code;
    } cases[] = {
        {"a statement running its steps", &stepping, false, "8410000000001"},
        {"a download for the form on its way", &downloading, true, "8410000010488"},
        // The form is set up before its document loads, and the download runs inside the load.
        {"a download for the form set up and not shown yet", &downloading, false, "8410000010488"},
    };
    qulonglong stamp = 90000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        capture->typed.clear();
        refusedCodes.clear();
        captureFree = false;
        if (c.expect) {
            ScanKeeper::instance().setTarget(nullptr, {});
            ScanKeeper::instance().expectTarget();
        }
        *c.cannotAnswer = true;
        stamp = typeWithGaps(&wait, c.code, stamp, pauses) + 1000;
        QTest::qWait(2 * int(KeyRouting::pauseMs));
        EXPECT_TRUE(ScanKeeper::instance().scanUnderWay());
        EXPECT_EQ(refusedCodes, std::vector<QString>{});
        downloaded = true;
        *c.cannotAnswer = false;
        if (c.expect)
            ScanKeeper::instance().setTarget(capture, [this] { return captureFree; });
        EXPECT_TRUE(QTest::qWaitFor([] { return ScanKeeper::instance().keptScans() == 1; }, hangGuardMs));
        captureFree = true;
        ScanKeeper::instance().deliverWhenFree();
        EXPECT_EQ(capture->typed.toStdString(), std::string(c.code) + "|");
        EXPECT_EQ(wait.typed.toStdString(), "");
        EXPECT_EQ(refusedCodes, std::vector<QString>{});
    }
    ScanKeeper::instance().catalogueBusy = nullptr;
    ScanKeeper::instance().catalogueReplaced = nullptr;
}

// Keys on a wait box, each after a pause, then a scanner's run and its Enter: when two starts
// read as articles (the person's stray 9 and a scanner's paused 8, or a scanner's 9 and 8),
// nothing tells which, and the whole is refused aloud as typed rather than either guessed.
TEST_F(Keeper, TwoArticlesAcrossTheScannersPausesAreRefusedWhole)
{
    ScanKeeper::instance().isArticle = [](const QString &code) {
        return code == "8410000000001" || code == "98410000000001";
    };
    Box wait({Vk::Escape});
    captureFree = false;
    typeWithGaps(&wait, "98410000000001", 95000, {200, 200, 30});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !refusedCodes.empty(); }, hangGuardMs));
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"98410000000001"}));
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);
    EXPECT_EQ(wait.typed.toStdString(), "");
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
    // A scanner slowed after its first digit on the same box: the digit is no answer.
    Box question({Vk::Return, Vk::Escape, 'S', 'N'});
    capture->typed.clear();
    captureFree = false;
    typeWithGaps(&question, "8410000004350", stamp, {60, 3});
    EXPECT_TRUE(QTest::qWaitFor([] { return ScanKeeper::instance().keptScans() == 1; }, hangGuardMs));
    captureFree = true;
    ScanKeeper::instance().deliverWhenFree();
    EXPECT_EQ(capture->typed.toStdString(), "8410000004350|");
    EXPECT_EQ(question.typed.toStdString(), "");
    EXPECT_EQ(refused, 0);
}

// With no capture form, a scan cut by pauses of the scanner is refused once, whole.
TEST_F(Keeper, AScanCutIntoPiecesWithNoFormIsRefusedWhole)
{
    ScanKeeper::instance().setTarget(nullptr, {});
    typeWithGaps(&box, "8410000000001", 100000, {3, 3, 3, 200, 3, 3, 3, 3, 150, 3});
    scan(&box, "8430003", 101000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusedCodes.size() >= 2; }, hangGuardMs));
    EXPECT_EQ(refusedCodes, (std::vector<QString>{"8410000000001", "8430003"}));
    EXPECT_EQ(box.typed.toStdString(), "");
}

// Over a list that has no use for a typed character (the documents to open), a scanner that
// pauses after its first key: no key reaches the list and none is lost. An article's code is
// refused whole; so is a code the catalogue cannot vouch for, the lone key with the rest, as
// typed: the person reads the whole code, not a head and a tail.
TEST_F(Keeper, AKeyOfNoUseIsNeverDroppedOverAList)
{
    ScanKeeper::instance().setTarget(nullptr, {});
    Box list({Vk::Return, Vk::Escape, Vk::Up, Vk::Down});
    const struct
    {
        const char *code;
        std::vector<QString> told;
    } cases[] = {
        {"8410000000001", {"8410000000001"}},
        {"5550001112229", {"5550001112229"}},
    };
    qulonglong stamp = 200000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        refusedCodes.clear();
        typeWithGaps(&list, c.code, stamp, {300, 30});
        stamp += 5000;
        EXPECT_TRUE(QTest::qWaitFor([&] { return refusedCodes.size() == c.told.size(); }, hangGuardMs));
        EXPECT_TRUE(QTest::qWaitFor([] { return !ScanKeeper::instance().scanUnderWay(); }, hangGuardMs));
        EXPECT_EQ(refusedCodes, c.told);
        EXPECT_EQ(list.typed.toStdString(), "");
    }
}
