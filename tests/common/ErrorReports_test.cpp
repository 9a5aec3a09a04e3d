/*
 * Tests three reporting paths. ERRORINFO turns an ErrorObject into lines joined by CRLF. SAVELOG
 * appends dated lines to a log whose name it keeps between calls, and rotates that log once it
 * passes RotatingLogLimits::maxSize. SQLERROR shows an SQL error through a replaceable window
 * callback and appends it to SQLError.log in the current folder, while errors from other
 * subsystems go to the error handler. InFolder moves the current folder into a TempDir so
 * SQLError.log lands there.
 */
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/ErrorInfo.h"
#include "common/RotatingLog.h"
#include "common/SqlErrorReport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
std::string readFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool exists(const std::string &path)
{
    return QFile::exists(QString::fromStdString(path));
}

void writeBytes(const std::string &path, qint64 size, char fill = 'x')
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(size, fill));
}

// Runs the body with the current folder moved to a temporary one.
struct InFolder
{
    // A default member initializer, so it runs before the constructor body changes folder.
    QString saved = QDir::currentPath();
    explicit InFolder(const std::string &folder) { QDir::setCurrent(QString::fromStdString(folder)); }
    ~InFolder() { QDir::setCurrent(saved); }
};
}

TEST(ErrorInfo, ArgumentsAndPlaces)
{
    ErrorObject error("SQLITE", 19, "UNIQUE constraint failed", "Execute", List{1, "a"});
    error.fileName = "Murvex.db";
    // The cargo's first element is skipped. Each later pair of procedure and line is written as
    // name(line), one per line.
    error.cargo = List{"ignored", List{"GuardaLinea", 120}, List{"Enviar", 45}};
    // Each argument line has a tab, its position and a one-letter type, N for a number and C for
    // text.
    EXPECT_EQ(ERRORINFO(error),
              "* Error: SQLITE/19\r\n"
              "  UNIQUE constraint failed\r\n"
              "  Murvex.db\r\n"
              "  Execute\r\n"
              "  \t1 (N): 1\r\n"
              "  \t2 (C): a\r\n"
              "  GuardaLinea(120)\r\n"
              "  Enviar(45)");
}

TEST(ErrorInfo, ValueTextsAndCallingPlace)
{
    ErrorObject error("BASE", 1, "Tipos", {}, List{Value(), true, 2.5, List{}});
    // "--" replaces the default two-blank prefix on the lines after the first.
    const std::string text = ERRORINFO(error, "--");
    // The empty Value shows as U and NIL, true as L and .T., and an empty list as A.
    EXPECT_NE(text.find("\r\n--\t1 (U): NIL\r\n--\t2 (L): .T.\r\n--\t3 (N): 2.5\r\n--\t4 (A): "), std::string::npos);
    // Without a cargo list the calling procedure ends the text.
    EXPECT_NE(text.rfind("TestBody("), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n--\r\n"), std::string::npos);  // empty file name and operation are left out
}

TEST(RotatingLog, NameOnlyCallReturnsThePreviousNameAndWritesNothing)
{
    TempDir dir;
    // A Value() message with a file name only switches the log and returns the previous name.
    // Nothing is written, which is why the new file does not exist yet.
    SAVELOG(Value(), dir.file("first.log"));
    EXPECT_EQ(SAVELOG(Value(), dir.file("murvex.log")), dir.file("first.log"));
    EXPECT_FALSE(exists(dir.file("murvex.log")));
    EXPECT_EQ(SAVELOG("hola"), dir.file("murvex.log"));
    const std::string text = readFile(dir.file("murvex.log"));
    ASSERT_GT(text.size(), 10u);
    // Each line starts with today's date in DTOC form and ends with "> ", the message and CRLF.
    EXPECT_EQ(text.substr(text.size() - 8), "> hola\r\n");
    EXPECT_EQ(text.substr(0, 10), DTOC(today()));
}

TEST(RotatingLog, RotatesOnlyOnceTheFileIsAboveOneMebibyte)
{
    TempDir dir;
    const std::string log = dir.file("murvex.log");
    // The file is filled to exactly maxSize. It must be above the limit to rotate, so this line is
    // appended and takes it past.
    writeBytes(log, RotatingLogLimits::maxSize);
    SAVELOG("uno", log);
    EXPECT_FALSE(exists(dir.file("murvex2.log")));  // exactly 1 MiB before the line: no rotation
    const qint64 grown = QFile(QString::fromStdString(log)).size();
    EXPECT_GT(grown, RotatingLogLimits::maxSize);

    SAVELOG("dos", log);
    // After the second line, the file that was over the limit has been renamed to murvex2.log,
    // with both lines inside.
    EXPECT_FALSE(exists(log));  // the next line starts a new file
    const std::string rotated = readFile(dir.file("murvex2.log"));
    EXPECT_NE(rotated.find("> uno\r\n"), std::string::npos);
    EXPECT_NE(rotated.find("> dos\r\n"), std::string::npos);

    SAVELOG("tres", log);
    EXPECT_NE(readFile(log).find("> tres"), std::string::npos);
}

TEST(RotatingLog, KeepsEightOlderFiles)
{
    TempDir dir;
    const std::string log = dir.file("murvex.log");
    // Each round fills the log just past maxSize, so every SAVELOG rotates it. The numbers shift
    // up with 2 as the newest, and after ten rounds files 2 to 9 hold rounds 10 down to 3.
    for (int round = 1; round <= 10; ++round) {
        writeBytes(log, RotatingLogLimits::maxSize + 1, char('a' + round));
        SAVELOG("vuelta " + std::to_string(round), log);
    }
    EXPECT_FALSE(exists(log));
    for (int n = 2; n <= 9; ++n)
        EXPECT_TRUE(exists(dir.file("murvex" + std::to_string(n) + ".log"))) << n;
    EXPECT_FALSE(exists(dir.file("murvex10.log")));
    EXPECT_FALSE(exists(dir.file("murvex1.log")));
    EXPECT_NE(readFile(dir.file("murvex2.log")).find("vuelta 10"), std::string::npos);
    EXPECT_NE(readFile(dir.file("murvex9.log")).find("vuelta 3"), std::string::npos);  // 1 and 2 are lost
}

TEST(RotatingLog, ErrorObjectsAreWrittenWithTheirDetails)
{
    TempDir dir;
    SAVELOG(ErrorObject("BASE", 3, "Fallo"), dir.file("e.log"));
    const std::string text = readFile(dir.file("e.log"));
    // An ErrorObject is logged as its error text, with later lines indented by three tabs.
    EXPECT_NE(text.find("> * Error: BASE/3\r\n\t\t\tFallo\r\n"), std::string::npos) << text;
}

TEST(RotatingLog, UnwritableLogIsSkipped)
{
    TempDir dir;
    const std::string unwritable = dir.file("no/such/folder.log");
    // This path's folder does not exist. The write fails quietly, the name still becomes the
    // current log, and no folder is created.
    SAVELOG("x", unwritable);
    EXPECT_EQ(SAVELOG("y"), unwritable);  // still the log in force
    EXPECT_FALSE(exists(dir.file("no")));
}

TEST(SqlErrorReport, ReportTextWindowAndLog)
{
    TempDir dir;
    InFolder here(dir.path());
    std::string shown, caption;
    // The callback's third argument is unused here. The previous callback is restored before any
    // assertion.
    auto previous = setSqlErrorWindow([&](const std::string &text, const std::string &c, const std::string &) {
        shown = text;
        caption = c;
    });
    ErrorObject error("SQLite", 1, "no such table: X", {}, List{"create table Y AS SELECT * FROM X"});
    error.cargo = List{"", List{"CreaTabla", 77}};
    SQLERROR(error);
    setSqlErrorWindow(previous);

    const std::string expected =
        "Se ha producido un error al ejecutar la sentencia SQL. La tabla puede quedar incompleta.\r\n\r\n"
        "Descripción: no such table: X\r\n\r\n"_ansi
        "Procedimiento: CreaTabla(77)\r\n\r\n"
        "Sentencia: create table Y AS SELECT * FROM X";
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(caption, "Error SQL");
    const std::string log = readFile(dir.file("SQLError.log"));
    // The log entry starts with the date and a blank. The report follows between blank lines,
    // closed by an 80-dash rule.
    EXPECT_EQ(log.substr(0, 11), DTOC(today()) + " ");
    EXPECT_NE(log.find("\r\n\r\n" + expected + "\r\n\r\n" + std::string(80, '-') + "\r\n\r\n"), std::string::npos);

    SQLERROR(ErrorObject("MysqlD", 2, "otra", {}, List{"SELECT 1"}));
    const std::string twice = readFile(dir.file("SQLError.log"));
    EXPECT_GT(twice.size(), log.size());
    EXPECT_EQ(twice.find("incompleta", log.size()), std::string::npos);  // a SELECT gets no added sentence
}

TEST(SqlErrorReport, OtherSubsystemsGoToTheErrorHandler)
{
    TempDir dir;
    InFolder here(dir.path());
    std::string handled;
    auto previous = setErrorHandler([&](const ErrorObject &e) { handled = e.description; });
    // SQLERROR() with no argument reports the object stored in OSQLERROR(). A subsystem other than
    // the SQL ones goes to the error handler, and nothing is written to SQLError.log.
    OSQLERROR() = ErrorObject("WEBDB", 5, "no es SQL");
    SQLERROR();
    setErrorHandler(previous);
    EXPECT_EQ(handled, "no es SQL");
    EXPECT_FALSE(exists(dir.file("SQLError.log")));
}

TEST(SqlErrorReport, SqlDates)
{
    EXPECT_EQ(SQLTOD("2024-03-07").date(), makeDate(2024, 3, 7));
    // Both dashed and packed forms are read. Invalid or empty text still gives a date value, the
    // empty one, while a number passes through unchanged.
    EXPECT_EQ(SQLTOD("20240307").date(), makeDate(2024, 3, 7));
    EXPECT_TRUE(SQLTOD("2024-13-07").date().isEmpty());
    EXPECT_TRUE(SQLTOD("").date().isEmpty());
    EXPECT_TRUE(SQLTOD("").isDate());
    EXPECT_EQ(SQLTOD(5).number(), 5.0);
}
