// Another local account on the same machine must not be able to stop the program from
// starting or to silence its private files. The tests run as root and act as two unprivileged
// users with setpriv: "own" runs the program, "other" plants what it can in the shared
// temporary folder first.
#include "app/SingleInstance.h"
#include "common/PrivateFolder.h"
#include "common/ProgramFolder.h"
#include "common/RotatingLog.h"
#include "data/RecoveryFile.h"
#include "listings/desktop/ListingWorkbook.h"
#include "maintenance/MailError.h"
#include "maintenance/MaintenanceSettings.h"
#include "printing/TPrinter.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two ids of no account on the machine, never root.
constexpr uid_t ownUser = 61001, otherUser = 61002;
constexpr const char *privateFilesVariable = "MURVEX_TEST_PRIVATE_FILES";

std::string readText(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// A machine with two users: a shared temporary folder like /tmp (mode 1777), a home of each
// with its data and configuration folders, and the programs copied where both can run them.
class TwoUsers
{
public:
    TwoUsers()
    {
        ::chmod(m_root.path().c_str(), 0755);
        ::mkdir(tmp().c_str(), 0777);
        ::chmod(tmp().c_str(), 01777);
        ::mkdir(m_root.file("bin").c_str(), 0755);
        for (uid_t user : {ownUser, otherUser}) {
            for (const std::string &folder : {home(user), home(user) + "/data", home(user) + "/config"}) {
                ::mkdir(folder.c_str(), 0700);
                EXPECT_EQ(::chown(folder.c_str(), user, user), 0);
            }
        }
    }

    std::string tmp() const { return m_root.file("tmp"); }
    std::string home(uid_t user) const { return m_root.file("home-" + std::to_string(user)); }
    std::string dataHome(uid_t user) const { return home(user) + "/data"; }

    // A copy of the program that every user may run (the build tree may be closed to them).
    std::string program(const std::string &path) const
    {
        const std::string copy = m_root.file("bin/" + std::filesystem::path(path).filename().string());
        if (!QFile::exists(QString::fromStdString(copy))) {
            std::filesystem::copy_file(path, copy);
            ::chmod(copy.c_str(), 0755);
        }
        return copy;
    }

    // The environment of a kiosk autostart without a login session: no runtime folder.
    QProcessEnvironment environment(uid_t user) const
    {
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("LANG", "C.UTF-8");
        environment.insert("HOME", QString::fromStdString(home(user)));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome(user)));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home(user) + "/config"));
        environment.insert("TMPDIR", QString::fromStdString(tmp()));
        return environment;
    }

    // Starts the program as the user.
    void start(QProcess &process, uid_t user, const QString &program, const QStringList &arguments,
               QProcessEnvironment environment) const
    {
        const QString id = QString::number(user);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(home(user)));
        process.start("setpriv", QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", program} +
                                     arguments);
    }

    // Runs the program as the user to its end; its exit code (-1 when it did not end in time).
    int run(uid_t user, const QString &program, const QStringList &arguments, QString *output = nullptr) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        start(process, user, program, arguments, environment(user));
        const bool ended = process.waitForFinished(60000);
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    TempDir m_root;
};

// The other user's listener on unix sockets: every connection it gets is written down.
const char *const listenerScript = R"(
import os, select, socket, sys
record, ready, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
servers = []
for path in paths:
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o777)
    server.listen(8)
    servers.append(server)
open(ready, "w").close()
while True:
    for server in select.select(servers, [], [])[0]:
        server.accept()[0].close()
        with open(record, "a") as f:
            f.write(server.getsockname() + "\n")
)";

bool waitFor(const std::function<bool()> &condition, int ms)
{
    for (QDeadlineTimer deadline(ms); !condition(); QThread::msleep(100))
        if (deadline.hasExpired())
            return false;
    return true;
}

#define SKIP_UNLESS_ROOT()                                                                                     \
    if (::getuid() != 0)                                                                                       \
        GTEST_SKIP() << "needs root, to act as two unprivileged users with setpriv"

}  // namespace

TEST(OtherLocalUser, AListenerPlantedOnTheSharedNameIsNeverContactedAndTheProgramStarts)
{
    SKIP_UNLESS_ROOT();
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TwoUsers machine;
    const std::string folder = machine.dataHome(ownUser) + "/Murvex";
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/Murvex.key")
        << "CompanyPassword=Clave-Programa-Real\nHashKey=0123456789ABCDEF\nServerKey=clave-compartida\n";
    ::chmod((folder + "/Murvex.key").c_str(), 0600);
    ASSERT_EQ(::chown(folder.c_str(), ownUser, ownUser), 0);
    ASSERT_EQ(::chown((folder + "/Murvex.key").c_str(), ownUser, ownUser), 0);

    // The other user knows the names: the event's name comes from the program folder. It takes
    // the shared temporary folder's fallback name and the user's private folder name first.
    const QByteArray digest =
        QCryptographicHash::hash("Murvex:" + QDir::cleanPath(QString::fromStdString(folder)).toUtf8(),
                                 QCryptographicHash::Sha256);
    const std::string socketName = "murvex-event-" + digest.toHex().left(32).toStdString();
    const std::string theirFolder = machine.tmp() + "/murvex-" + std::to_string(ownUser);
    ASSERT_EQ(machine.run(otherUser, "mkdir", {"-m", "0777", QString::fromStdString(theirFolder)}), 0);
    const std::string record = machine.home(otherUser) + "/contacted";
    const std::string ready = machine.home(otherUser) + "/ready";
    QProcess listener;
    machine.start(listener, otherUser, "/usr/bin/python3",
                  {"-c", listenerScript, QString::fromStdString(record), QString::fromStdString(ready),
                   QString::fromStdString(machine.tmp() + "/" + socketName),
                   QString::fromStdString(theirFolder + "/" + socketName)},
                  machine.environment(otherUser));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(QString::fromStdString(ready)); }, 20000))
        << listener.readAllStandardError().toStdString();

    QProcessEnvironment environment = machine.environment(ownUser);
    environment.insert("DISPLAY", display.name());
    const QString murvex = QString::fromStdString(machine.program(MURVEX_EXECUTABLE));
    QProcess program;
    program.setStandardErrorFile(QString::fromStdString(machine.home(ownUser) + "/murvex.err"));
    machine.start(program, ownUser, murvex, {}, environment);
    ASSERT_TRUE(program.waitForStarted());

    // It starts: its first start shows the build window.
    QString buildWindow;
    waitFor([&] {
        buildWindow = display.xdotool({"search", "--name", "Creando tablas"}).section('\n', 0, 0);
        return !buildWindow.isEmpty() || program.waitForFinished(100);
    }, 60000);
    QProcess::execute("import", {"-display", display.name(), "-window", "root",
                                 QString(TEST_BINARY_DIR "/other-user-start.png")});
    EXPECT_FALSE(buildWindow.isEmpty()) << "the program did not start; exit code " << program.exitCode() << ": "
                                        << readText(machine.home(ownUser) + "/murvex.err");

    // The single start still works, in a folder of the user's own: a second start ends.
    QProcess second;
    machine.start(second, ownUser, murvex, {}, environment);
    EXPECT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished(10000);
    listener.kill();
    listener.waitForFinished(10000);

    EXPECT_FALSE(QFile::exists(QString::fromStdString(record))) << "contacted: " << readText(record);
    EXPECT_EQ(QDir(QString::fromStdString(theirFolder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              QStringList{QString::fromStdString(socketName)});
    const std::string log = readText(folder + "/murvex.log");
    EXPECT_NE(log.find(theirFolder + " no es de este usuario"), std::string::npos) << log;
}

// Run by the next test as the user whose temporary folder the other user took: every private
// file still works, in the user's data folder. Run directly, there is nothing to do.
TEST(OtherLocalUserHelper, PrivateFilesWorkElsewhere)
{
    if (qEnvironmentVariableIsEmpty(privateFilesVariable))
        return;
    const std::string fallback = fallbackPrivateFolder();
    const std::string folder = qEnvironmentVariable("XDG_DATA_HOME").toStdString() + "/Murvex";
    QDir().mkpath(QString::fromStdString(folder));
    setProgramFolder(folder);
    SAVELOG(Value(), folder + "/murvex.log");

    const MaintenanceSettings settings = loadMaintenanceSettings();
    EXPECT_TRUE(startsWith(settings.errorFilePath(), fallback + "/")) << settings.errorFilePath();
    appendToErrorFile(settings.errorFilePath(), settings.previousErrorFilePath(), "Error de prueba");
    EXPECT_EQ(readText(settings.errorFilePath()), "Error de prueba\r\n\r\n\r\n");

    std::unique_ptr<ListingWorkbook> book = ListingWorkbook::create("Prueba");
    ASSERT_TRUE(book);
    EXPECT_TRUE(startsWith(book->fileName(), fallback + "/")) << book->fileName();
    EXPECT_TRUE(book->close());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(book->fileName())));

    RecoveryFile store({}, "Murvex");
    EXPECT_TRUE(startsWith(store.claimNew(), fallback + "/")) << store.path();

    std::string mailed;
    Printer().OnEMail = [&](TPrinter &, const std::string &, const std::string &file) { mailed = file; };
    Printer().lEMail = true;
    Printer().cEMail = "caja@example.org";
    ASSERT_TRUE(Printer().StartDoc("Albaran"));
    Printer().Print({"Albaran 15"});
    Printer().EndDoc();
    EXPECT_TRUE(startsWith(mailed, fallback + "/")) << mailed;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mailed)));
}

// The other user's folder under the user's name: open to all (the user could not make it
// private), or private to the other user (the user could not write in it at all).
TEST(OtherLocalUser, AForeignTemporaryFolderLeavesThePrivateFilesWorkingElsewhere)
{
    SKIP_UNLESS_ROOT();
    for (const char *mode : {"0777", "0700"}) {
        SCOPED_TRACE(std::string("their folder of mode ") + mode);
        TwoUsers machine;
        const std::string theirFolder = machine.tmp() + "/murvex-" + std::to_string(ownUser);
        ASSERT_EQ(machine.run(otherUser, "mkdir", {"-m", mode, QString::fromStdString(theirFolder)}), 0);

        QString output;
        const QString tests = QString::fromStdString(machine.program(QCoreApplication::applicationFilePath().toStdString()));
        QProcessEnvironment environment = machine.environment(ownUser);
        environment.insert(privateFilesVariable, "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        machine.start(helper, ownUser, tests, {"--gtest_filter=OtherLocalUserHelper.*"}, environment);
        ASSERT_TRUE(helper.waitForFinished(120000));
        output = QString::fromLocal8Bit(helper.readAll());
        EXPECT_EQ(helper.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        EXPECT_TRUE(output.contains("[       OK ] OtherLocalUserHelper.PrivateFilesWorkElsewhere")) << output.toStdString();

        // Nothing went into the other user's folder; the log tells where the files went.
        EXPECT_TRUE(QDir(QString::fromStdString(theirFolder)).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden));
        const std::string fallback = machine.dataHome(ownUser) + "/Murvex/tmp";
        struct stat info {};
        ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, ownUser);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const std::string log = readText(machine.dataHome(ownUser) + "/Murvex/murvex.log");
        EXPECT_NE(log.find(theirFolder + " no es de este usuario"), std::string::npos) << log;
        EXPECT_NE(log.find(fallback), std::string::npos) << log;
    }
}

// The single-start event lives in a folder of the user's own; a socket of another user's that
// stands there under the event's name (moved in by someone who could, made where both users
// reach) is never knocked on: the program takes the name itself and starts.
TEST(OtherLocalUser, AnotherUsersSocketUnderTheEventsNameIsNeverKnockedOn)
{
    SKIP_UNLESS_ROOT();
    TwoUsers machine;
    TempDir installation, runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    const QString eventPath = SingleInstance(installation.path()).socketPath();
    ASSERT_TRUE(eventPath.startsWith(QString::fromStdString(runtime.path()) + "/")) << eventPath.toStdString();

    const std::string shared = machine.tmp() + "/planted";
    const std::string record = machine.home(otherUser) + "/contacted";
    const std::string ready = machine.home(otherUser) + "/ready";
    QProcess listener;
    machine.start(listener, otherUser, "/usr/bin/python3",
                  {"-c", listenerScript, QString::fromStdString(record), QString::fromStdString(ready),
                   QString::fromStdString(shared)},
                  machine.environment(otherUser));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(QString::fromStdString(ready)); }, 20000))
        << listener.readAllStandardError().toStdString();
    ASSERT_EQ(::rename(shared.c_str(), QFile::encodeName(eventPath).constData()), 0);
    struct stat planted {};
    ASSERT_EQ(::lstat(QFile::encodeName(eventPath).constData(), &planted), 0);
    ASSERT_TRUE(S_ISSOCK(planted.st_mode));
    ASSERT_EQ(planted.st_uid, otherUser);

    SingleInstance first(installation.path());
    EXPECT_TRUE(first.claim());
    // The name is the program's own now: a later start knocks on it and ends.
    int knocks = 0;
    first.onAnotherStart = [&] { ++knocks; };
    SingleInstance second(installation.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitFor(
        [&] {
            QCoreApplication::processEvents();
            return knocks == 1;
        },
        10000));

    listener.kill();
    listener.waitForFinished(10000);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(record))) << "contacted: " << readText(record);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}
