/*
 * Tests the single-instance named event, folder watching, temporary file names, text conversion,
 * timestamp reading and text line splitting. Notifications reach a RecordingWindow as posted Qt
 * events, so each check spins the event loop through waitFor before looking at the codes. The
 * single-instance test starts this same test program again as a second process, with an
 * environment variable naming the event.
 */
#include "TempDir.h"
#include "common/FolderWatch.h"
#include "common/NamedEvent.h"
#include "common/OemText.h"
#include "common/PrivateFolder.h"
#include "common/TempFileName.h"
#include "common/TextLines.h"
#include "common/TimestampText.h"
#include "common/Dates.h"
#include "common/WindowNotification.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A window that records the codes of the notifications it receives.
class RecordingWindow : public QObject
{
public:
    // Codes are kept in arrival order, so tests can compare whole sequences such as {9, 9}.
    std::vector<int> codes;
    // Only WindowNotification events are recorded and accepted. Every other event goes to QObject
    // so normal object handling keeps working.
    bool event(QEvent *e) override
    {
        if (e->type() != WindowNotification::eventType())
            return QObject::event(e);
        codes.push_back(static_cast<WindowNotification *>(e)->code());
        return true;
    }
};

// Processes events in 20 ms slices until the condition holds or the deadline passes. It then
// checks once more, so a condition met during the last slice still counts. The default wait is
// 5000 ms.
bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

std::string uniqueName(const char *what)
{
    // The process id keeps names apart when several test runs share the machine at once.
    return std::string("prueba-") + what + "-" + std::to_string(QCoreApplication::applicationPid());
}

constexpr const char *secondInstanceVariable = "MURVEX_TEST_SECOND_INSTANCE";
}

// Run by SingleInstance.SecondProgramWakesTheFirst in a second process: it plays the second
// start of the program. Run directly, the variable is unset and there is nothing to do.
TEST(SingleInstanceHelper, ActsAsTheSecondProgram)
{
    // Without the variable this run is a plain test run, not the helper process.
    const QByteArray name = qgetenv(secondInstanceVariable);
    if (name.isEmpty())
        return;
    RecordingWindow window;
    std::shared_ptr<NamedEventListener> event;
    // The name is already owned by the first process, so this opening only wakes it and returns no
    // listener.
    EXPECT_EQ(NamedEventListen(name.toStdString(), &window, 2, &event), NamedEventResult::alreadyExists);
    EXPECT_FALSE(event);
}

TEST(SingleInstance, SecondProgramWakesTheFirst)
{
    const std::string name = uniqueName("instancia");
    RecordingWindow first;
    std::shared_ptr<NamedEventListener> event;
    // The first opening owns the name and receives a listener. The code 77 is what this owner will
    // be woken with.
    ASSERT_EQ(NamedEventListen(name, &first, 77, &event), NamedEventResult::created);
    ASSERT_TRUE(event);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(secondInstanceVariable, QString::fromStdString(name));
    second.setProcessEnvironment(environment);
    // Runs this same executable, filtered to the helper test, with the event name passed in the
    // environment.
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceHelper.*"});
    // Starting a second test process can be slow, so the wait allows 20 seconds.
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    ASSERT_TRUE(waitFor([&] { return !first.codes.empty(); }));
    // The owner is woken with its own code 77, not the 2 that the second process passed.
    EXPECT_EQ(first.codes, std::vector<int>{77});

    // Once the first lets go, the name is free again.
    event.reset();
    // A new listener can take the name once the old one is released.
    RecordingWindow next;
    std::shared_ptr<NamedEventListener> nextEvent;
    EXPECT_EQ(NamedEventListen(name, &next, 5, &nextEvent), NamedEventResult::created);
}

TEST(SingleInstance, EveryLaterOpeningWakesTheOwnerOnce)
{
    const std::string name = uniqueName("senal");
    RecordingWindow owner, other;
    std::shared_ptr<NamedEventListener> event;
    ASSERT_EQ(NamedEventListen(name, &owner, 9, &event), NamedEventResult::created);
    // An opening with no window still wakes the owner.
    EXPECT_EQ(NamedEventListen(name), NamedEventResult::alreadyExists);
    EXPECT_EQ(NamedEventListen(name, &other, 3), NamedEventResult::alreadyExists);
    ASSERT_TRUE(waitFor([&] { return owner.codes.size() == 2; }));
    // Each of the two later openings wakes the owner once, and always with the owner's code, 9.
    EXPECT_EQ(owner.codes, (std::vector<int>{9, 9}));
    // A window given by a later opening receives nothing.
    EXPECT_TRUE(other.codes.empty());
    EXPECT_EQ(NamedEventListen(""), NamedEventResult::noName);
    // A name nobody holds is created even when no window or listener pointer is given.
    EXPECT_EQ(NamedEventListen(uniqueName("nadie")), NamedEventResult::created);
}

// The event lives in the session's runtime folder only when that folder is the user's alone;
// otherwise in the private temporary folder, never where another user could listen first.
TEST(SingleInstance, TheEventLivesOnlyInAFolderOfTheUserAlone)
{
    TempDir dir;
    // Both the presence and the value are saved, so the variable is restored only if it was set
    // before.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    const std::string own = dir.file("own"), open = dir.file("open"), group = dir.file("group");
    // mkdir's mode is reduced by the umask, so chmod then sets the exact bits: 0777 open to all
    // and 0770 open to the group.
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(group.c_str(), 0700), 0);
    ASSERT_EQ(chmod(group.c_str(), 0770), 0);
    // A link to the private folder is refused even though its target would be accepted.
    ASSERT_EQ(symlink(own.c_str(), dir.file("link").c_str()), 0);
    const struct
    {
        std::string runtime;
        bool used;
    } cases[] = {{own, true}, {open, false}, {group, false}, {dir.file("link"), false}, {dir.file("missing"), false}};
    const std::string name = uniqueName("carpeta");
    for (const auto &c : cases) {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(c.runtime));
        const std::string path = NamedEventPath(name).toStdString();
        // rfind with position 0 is a starts-with test: the path must begin with the runtime folder
        // exactly when that folder is accepted.
        EXPECT_EQ(path.rfind(c.runtime + "/", 0) == 0, c.used) << c.runtime << ": " << path;
        if (!c.used) {
            EXPECT_EQ(path.rfind(privateTempFolder() + "/", 0), 0u) << c.runtime << ": " << path;
        }
    }
    // With no runtime folder at all, the private temporary folder is used.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(NamedEventPath(name).toStdString().rfind(privateTempFolder() + "/", 0), 0u);
    RecordingWindow owner;
    std::shared_ptr<NamedEventListener> event;
    EXPECT_EQ(NamedEventListen(name, &owner, 4, &event), NamedEventResult::created);
    EXPECT_EQ(NamedEventListen(name), NamedEventResult::alreadyExists);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

TEST(FolderWatch, CreatedRenamedAndDeletedFilesNotify)
{
    TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("sub")));
    RecordingWindow window;
    // A null window or a missing folder yields 0, meaning no watch was started.
    EXPECT_EQ(FolderWatchStart(nullptr, dir.path()), 0);
    EXPECT_EQ(FolderWatchStart(&window, dir.file("missing")), 0);
    // The true argument makes changes inside sub notify too, as the sub/c.txt step checks.
    const int watch = FolderWatchStart(&window, dir.path(), true);
    ASSERT_NE(watch, 0);

    // Clears the codes, makes the change, and reports whether any notification arrived within
    // three seconds.
    const auto changes = [&](const std::function<void()> &change) {
        window.codes.clear();
        change();
        return waitFor([&] { return !window.codes.empty(); }, 3000);
    };
    EXPECT_TRUE(changes([&] { QFile(QString::fromStdString(dir.file("a.txt"))).open(QIODevice::WriteOnly); }));
    EXPECT_EQ(window.codes.front(), FolderWatch::changeCode);
    EXPECT_TRUE(changes([&] { QFile::rename(QString::fromStdString(dir.file("a.txt")), QString::fromStdString(dir.file("b.txt"))); }));
    EXPECT_TRUE(changes([&] { QFile::remove(QString::fromStdString(dir.file("b.txt"))); }));
    EXPECT_TRUE(changes([&] { QFile(QString::fromStdString(dir.file("sub/c.txt"))).open(QIODevice::WriteOnly); }));

    FolderWatchStop(watch);
    // Once stopped, the watch sends nothing for a new file.
    EXPECT_FALSE(changes([&] { QFile(QString::fromStdString(dir.file("d.txt"))).open(QIODevice::WriteOnly); }));
}

TEST(TempFileName, CreatedExclusivelyOrOnlyNamed)
{
    TempDir dir;
    // Given a number, only a name is made. The prefix is cut to three characters and 0x1f becomes
    // the four hex digits 001F, giving ABC001F.TMP. No file is created.
    EXPECT_EQ(TempFileNameC(dir.path(), "ABCD", 0x1f), dir.file("ABC001F.TMP"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("ABC001F.TMP"))));
    std::set<std::string> names;
    // Without a number, each call creates a distinct empty file readable and writable only by its
    // owner.
    for (int i = 0; i < 50; ++i) {
        const std::string name = TempFileNameC(dir.path(), "MV");
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name;
        struct stat info{};
        ASSERT_EQ(::stat(name.c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_size, 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // A folder that doesn't exist gives an empty name.
    EXPECT_EQ(TempFileNameC(dir.file("missing")), "");
}

TEST(OemText, SpanishLettersAndTheRestOfTheTable)
{
    std::string text = "Espa\xA4" "a \xA5" "o\x80\x81\xFF";
    // Conversion happens in place, on std::string here and on a char buffer below.
    OemToAnsiString(text);
    EXPECT_EQ(text, "Espa\xF1" "a \xD1" "o\xC7\xFC\xFF");
    char buffer[] = "\x82\xA0\xA1\xA2\xA3";
    OemToAnsiBuffer(buffer);
    EXPECT_STREQ(buffer, "\xE9\xE1\xED\xF3\xFA");
    std::string empty;
    OemToAnsiString(empty);
    EXPECT_EQ(empty, "");
}

TEST(TimestampText, ReadByPosition)
{
    EXPECT_EQ(TimestampFromText("2024-03-15 10:20:30"), makeTimestamp(makeDate(2024, 3, 15), 10, 20, 30));
    // An impossible date such as 30 February gives an empty Date, while the time is still read.
    EXPECT_EQ(TimestampFromText("2024-02-30 08:00:00"), makeTimestamp(Date{}, 8));
    // Text with a date only reads as midnight of that date.
    EXPECT_EQ(TimestampFromText("2024-03-15"), makeTimestamp(makeDate(2024, 3, 15)));
}

TEST(TextLines, CountAndLinesAgree)
{
    // Width 0 splits only at line ends, and a final CR LF adds no empty line. With wrap, a line
    // breaks after a space or tab and keeps it. Without wrap, it cuts at the width.
    const struct { const char *text; int width; bool wrap; std::vector<std::string> lines; } cases[] = {
        {"", 0, true, {}},
        {"uno\r\ndos\r\ntres", 0, true, {"uno", "dos", "tres"}},  // CR LF counts once
        {"uno\r\ndos\r\n", 0, true, {"uno", "dos"}},
        {"uno\r\n\r\ntres", 0, true, {"uno", "", "tres"}},
        {"uno\rdos", 0, true, {"uno", "dos"}},
        {"ab\ncdef", 4, false, {"abcdef"}},                      // a lone LF restarts the width
        {"una casa grande", 10, true, {"una casa ", "grande"}},
        {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}},
        {"una casa grande", 10, false, {"una casa g", "rande"}},
        {"ab\tcd ef", 5, true, {"ab\t", "cd ef"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextLineCount(c.text, c.width, c.wrap), int(c.lines.size())) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(TextLineGet(c.text, c.width, int(i + 1), c.wrap), c.lines[i]) << c.text << " line " << i + 1;
        // One line past the last gives empty text.
        EXPECT_EQ(TextLineGet(c.text, c.width, int(c.lines.size() + 1), c.wrap), "") << c.text;
    }
    // Asked out of order and again in order, the same lines come back.
    const char *text = "uno\r\ndos\r\ntres";
    // Lines are asked for out of order, then in order, and each must match.
    EXPECT_EQ(TextLineGet(text, 0, 3), "tres");
    EXPECT_EQ(TextLineGet(text, 0, 1), "uno");
    EXPECT_EQ(TextLineGet(text, 0, 2), "dos");
    EXPECT_EQ(TextLineGet(text, 0, 3), "tres");
}
