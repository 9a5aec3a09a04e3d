#include "scanner/ScanKeeper.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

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

// A code as a scanner types it: one key every 6 ms, then Enter.
qulonglong scan(QWidget *receiver, const QString &code, qulonglong stamp)
{
    for (QChar digit : code) {
        press(receiver, Qt::Key_0 + digit.digitValue(), QString(digit), stamp);
        stamp += 6;
    }
    press(receiver, Qt::Key_Return, "\r", stamp);
    return stamp + 6;
}

struct Keeper : ::testing::Test
{
    QPointer<KeyLog> capture = new KeyLog;
    KeyLog box;
    bool captureFree = false;
    int refused = 0;

    void SetUp() override
    {
        ScanKeeper::instance().onRefused = [this](int lost) { refused += lost; };
        ScanKeeper::instance().setTarget(capture, [this] { return captureFree; });
    }
    void TearDown() override
    {
        ScanKeeper::instance().setTarget(nullptr, {});
        ScanKeeper::instance().onRefused = nullptr;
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

    // Keys typed on the form itself pass as they come.
    press(capture, Qt::Key_5, "5", stamp + 500);
    EXPECT_EQ(capture->typed, "8430003|12|5");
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
        QTest::qWait(3 * ScanKeeper::scanGapMs);
        expected += c.logged;
        EXPECT_EQ(box.typed, expected) << c.logged.toStdString();
    }
    EXPECT_EQ(capture->typed, "");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);
}

TEST_F(Keeper, TextFieldsTakeScansAsTyping)
{
    QLineEdit search;
    scan(&search, "777", 9000);
    EXPECT_EQ(search.text(), "777");
    EXPECT_EQ(ScanKeeper::instance().keptScans(), 0);
}

TEST_F(Keeper, ScansLeftWhenTheFormGoesAreRefusedAloud)
{
    scan(&box, "4001", 12000);
    delete capture.data();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(box.typed, "");
}
