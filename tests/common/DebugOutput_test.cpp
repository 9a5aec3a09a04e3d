/*
 * Tests debug output that goes through Qt's message handler: MEDIRTIEMPO timing marks and SAVELOG
 * lines, which are echoed only in debug mode. CapturedDebug installs capture for one test and
 * restores the previous handler in its destructor, so captured holds only that test's messages.
 */
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/RotatingLog.h"
#include "common/StopWatch.h"
#include "TempDir.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

struct CapturedDebug
{
    QtMessageHandler previous;
    CapturedDebug() { captured.clear(), previous = qInstallMessageHandler(capture); }
    ~CapturedDebug() { qInstallMessageHandler(previous); }
};
}

TEST(DebugOutput, TimingMarks)
{
    CapturedDebug debug;
    // A true argument only starts timing and writes nothing. A label, or no argument, writes the
    // elapsed seconds with three decimals, with the label first.
    MEDIRTIEMPO(true);
    MEDIRTIEMPO(true);
    EXPECT_TRUE(captured.isEmpty());
    MEDIRTIEMPO("descarga");
    MEDIRTIEMPO();
    ASSERT_EQ(captured.size(), 2);
    EXPECT_TRUE(QRegularExpression("^descarga \\d+\\.\\d{3}$").match(captured[0]).hasMatch()) << captured[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d{3}$").match(captured[1]).hasMatch()) << captured[1].toStdString();
}

TEST(DebugOutput, LogLinesGoThereInDebugModeOnly)
{
    TempDir dir;
    CapturedDebug debug;
    // Outside debug mode the line goes only to the log file, so it is not captured.
    SAVELOG("callado", dir.file("d.log"));
    setDebugMode(true);
    SAVELOG("visible ñ"_ansi);
    setDebugMode(false);
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(fromQt(captured[0]), "visible ñ"_ansi);
}
