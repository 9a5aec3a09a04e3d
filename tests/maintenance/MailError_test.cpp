/*
 * Tests the error-reporting chain. The consent rule decides whether a report is sent, asked about
 * or never sent. The local error file must rotate, refuse planted links and live in a private
 * folder, and the copy of the error log must have its secrets removed. The installed handler shows
 * the error, keeps it in the file and posts a report to a local test server as the consent entry
 * says. Tests that change the log file, the program folder or environment variables put them back.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "common/IniFile.h"
#include "maintenance/MailError.h"
#include "maintenance/Redaction.h"
#include "common/KeyFile.h"
#include "common/ProgramFolder.h"

#include "common/PrivateFolder.h"
#include "common/RotatingLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(ReportDecision, FollowsTheConsentEntry)
{
    // Only exact entries decide: "S" sends, while "N", "NO" and "Nunca" never send. Anything else,
    // lowercase or "SI" included, asks, and the automatic mode sends whatever the entry says.
    const struct
    {
        bool automatic;
        std::string consent;
        ReportDecision decision;
    } cases[] = {
        {false, "S", ReportDecision::Send},     {false, "N", ReportDecision::Never},
        {false, "NO", ReportDecision::Never},   {false, "Nunca", ReportDecision::Never},
        {false, "s", ReportDecision::Ask},      {false, "", ReportDecision::Ask},
        {false, "SI", ReportDecision::Ask},     {false, "n", ReportDecision::Ask},
        {true, "N", ReportDecision::Send},      {true, "", ReportDecision::Send},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportDecision(c.automatic, c.consent), c.decision) << c.automatic << " '" << c.consent << "'";
}

class ErrorFileRotation : public MaintenanceTest
{
};

TEST_F(ErrorFileRotation, RotatesOnlyWhenTheLimitWouldBePassed)
{
    const struct
    {
        size_t existing;
        bool rotates;
    } cases[] = {{1048570, true}, {1048569, false}, {0, false}};
    for (const auto &c : cases) {
        const std::string errorFile = file("murvex.error");
        const std::string previous = file("murvex2.error");
        // The previously rotated file is removed so each case starts without one.
        QFile::remove(QString::fromStdString(previous));
        writeFile(errorFile, std::string(c.existing, 'a'));

        appendToErrorFile(errorFile, previous, "x");

        if (c.rotates) {
            EXPECT_EQ(readFile(previous).size(), c.existing);
            EXPECT_EQ(readFile(errorFile), "x\r\n\r\n\r\n");
        } else {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(previous)));
            EXPECT_EQ(readFile(errorFile), std::string(c.existing, 'a') + "x\r\n\r\n\r\n");
        }
    }
}

TEST_F(ErrorFileRotation, PlantedLinkIsNotFollowedAndTheFileIsPrivate)
{
    const std::string victim = file("victim.txt"), errorFile = file("murvex.error");
    writeFile(victim, "keep");
    // The error file's name is a link to another file, and appending must not write through it.
    ASSERT_EQ(symlink(victim.c_str(), errorFile.c_str()), 0);
    appendToErrorFile(errorFile, file("murvex2.error"), "secret error text");
    EXPECT_EQ(readFile(victim), "keep");

    // Once the link is gone, the file is created anew as a regular file readable and writable by
    // its owner alone.
    ASSERT_EQ(unlink(errorFile.c_str()), 0);
    appendToErrorFile(errorFile, file("murvex2.error"), "x");
    struct stat info;
    ASSERT_EQ(lstat(errorFile.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const std::string &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedVariable()
    {
        // m_had separates an unset variable from an empty one, so an unset variable is removed
        // again rather than restored as empty.
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};

}  // namespace

TEST_F(ErrorFileRotation, ErrorFileLivesInAFolderOfTheUserAlone)
{
    // Both variables point into the test folder, so the private folder is sought there, named
    // after the user id, with its fallback inside the data folder.
    const ScopedVariable temp("TMPDIR", folder());
    const ScopedVariable dataHome("XDG_DATA_HOME", file("data"));
    const std::string log = file("murvex.log");
    // SAVELOG redirects the program log into the test folder and returns the previous log name,
    // which is restored at the end.
    const std::string previousLog = SAVELOG(Value(), log);
    const std::string own = folder() + "/murvex-" + std::to_string(getuid());
    const std::string fallback = file("data") + "/Murvex/tmp";
    const std::string errorName = "/" + QCoreApplication::applicationName().toStdString() + ".error";

    // Someone else's name at the folder's place: a link to a folder of theirs is refused, and
    // the private folder in the user's data folder takes its place, with a line in the log.
    const std::string theirs = file("theirs");
    // A link at the private folder's name that points to another folder must be refused, and
    // nothing may be written into that folder.
    ASSERT_EQ(mkdir(theirs.c_str(), 0777), 0);
    ASSERT_EQ(symlink(theirs.c_str(), own.c_str()), 0);
    EXPECT_EQ(privateTempFolder(), fallback);
    EXPECT_EQ(loadMaintenanceSettings().errorFilePath(), fallback + errorName);
    struct stat info;
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The fallback folder is created with mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string logged = readFile(log);
    EXPECT_NE(logged.find(own + " no es de este usuario"), std::string::npos) << logged;
    EXPECT_NE(logged.find(fallback), std::string::npos) << logged;
    EXPECT_TRUE(QDir(QString::fromStdString(theirs)).isEmpty());

    // With no private folder at all nothing is written, and the log says so.
    QDir(QString::fromStdString(file("data"))).removeRecursively();
    // A plain file where the data folder should be leaves no place for the fallback either.
    writeFile(file("data"), "not a folder");
    EXPECT_EQ(privateTempFolder(), "");
    EXPECT_EQ(loadMaintenanceSettings().errorFilePath(), "");
    EXPECT_NE(readFile(log).find("No hay carpeta temporal privada"), std::string::npos);

    // Once the name is free again, the folder in the temporary folder is made and used.
    ASSERT_EQ(unlink(own.c_str()), 0);
    // Loading the settings now creates the folder under the freed name, again with mode 0700.
    const MaintenanceSettings settings = loadMaintenanceSettings();
    EXPECT_EQ(settings.errorFilePath(), own + errorName);
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    SAVELOG(Value(), previousLog.empty() ? defaultLogFileName() : previousLog);
}

TEST_F(ErrorFileRotation, SaveErrorCopiesTheLogWithoutSecretsAndSkipsAnEmptyLog)
{
    // With no error log, no error file is written.
    SAVEERROR();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(maintenanceSettings().errorFilePath())));

    // The HashKey value must be removed from the copy while the rest of the line is kept, followed
    // by three CRLFs.
    writeFile(maintenanceSettings().errorLogPath(), "HashKey=abcdef99 en la apertura");
    SAVEERROR();
    const std::string kept = readFile(maintenanceSettings().errorFilePath());
    EXPECT_EQ(kept.find("abcdef99"), std::string::npos);
    EXPECT_NE(kept.find("en la apertura\r\n\r\n\r\n"), std::string::npos);
}

// The handler is installed once per process; each test sets the flag and its own
// previous handler where it needs one.
class MailErrorHandler : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // Manual mode, the default previous handler and fresh hooks that only count dialogs give
        // each test the same handler state.
        SETMAILERROR(false);
        setPreviousErrorHandler(defaultErrorHandler);
        mailErrorHooks() = MailErrorHooks();
        mailErrorHooks().showError = [this](const ErrorObject &) { ++shown; };
        mailErrorHooks().askToSend = [this] { ++asked; };
    }

    void setConsent(const std::string &value)
    {
        IniFile(maintenanceSettings().reportIniPath()).SetEntry("ERRORES", "EnviarInforme", value);
    }

    void raise(const std::string &description)
    {
        // The error is thrown inside protectedBlock so that it reaches the installed handler.
        protectedBlock([&] { throw ErrorObject("BASE", 1003, description, "NCANTIDAD"); });
    }

    int shown = 0;
    int asked = 0;
};

TEST_F(MailErrorHandler, ConsentDecidesBetweenSendingAskingAndNothing)
{
    TestServer server(folder());
    maintenanceSettings().reportUrl = server.url("senderror.php");

    // With consent "S" the report is sent at once: the error box is shown, nothing is asked, and
    // the post carries the log as Error.log with the description and the program file.
    setConsent("S");
    raise("primer fallo");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(shown, 1);
    const std::string body = server.postBody(1);
    EXPECT_NE(body.find("name=\"errorlog\"; filename=\"Error.log\""), std::string::npos) << body;
    EXPECT_NE(body.find("primer fallo"), std::string::npos) << body;
    EXPECT_NE(body.find(maintenanceSettings().programFile), std::string::npos) << body;

    // "N" and "NO" neither send nor ask.
    for (const char *never : {"N", "NO"}) {
        setConsent(never);
        raise("no se envía"_ansi);
        EXPECT_EQ(asked, 0) << never;
    }
    setConsent("s");
    raise("se pregunta");
    EXPECT_EQ(asked, 1);
    // Asking does not post by itself, so the server recorded only one body.
    EXPECT_EQ(server.postBody(2), "") << "only the first error was sent";

    // Every error is kept in the error file, whatever was decided about the report.
    const std::string kept = readFile(maintenanceSettings().errorFilePath());
    for (const char *text : {"primer fallo", "no se envía"_ansi, "se pregunta"})
        EXPECT_NE(kept.find(text), std::string::npos) << text;
}

TEST_F(MailErrorHandler, AutomaticSendsWithoutDialogs)
{
    TestServer server(folder());
    maintenanceSettings().reportUrl = server.url("senderror.php");
    setConsent("N");
    // Automatic mode overrides the "N" consent and shows no box.
    SETMAILERROR(true);
    raise("automático"_ansi);
    SETMAILERROR(false);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_NE(server.postBody(1).find("automático"_ansi), std::string::npos);
}

TEST_F(MailErrorHandler, UnreachableServerIsSilentAndTheErrorStaysInTheFile)
{
    maintenanceSettings().reportUrl = TestServer::refusedUrl("senderror.php");
    setConsent("S");
    raise("servidor caído"_ansi);
    // A failed post raises nothing, and the error still stays in the file.
    EXPECT_NE(readFile(maintenanceSettings().errorFilePath()).find("servidor caído"_ansi), std::string::npos);
}

TEST_F(MailErrorHandler, AnOperationThePreviousHandlerResumesLeavesNoTrace)
{
    setConsent("S");
    int calls = 0;
    int depth = 0;
    // When the previous handler returns false, as here, the mail handler writes no error file.
    setPreviousErrorHandler([&](const ErrorObject &, int callDepth, bool) {
        ++calls;
        depth = callDepth;
        return false;
    });
    raise("reintentado");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(depth, 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(maintenanceSettings().errorFilePath())));
}

TEST_F(MailErrorHandler, InstallingAgainOnlyChangesTheFlag)
{
    // target() yields the plain function pointer inside the std::function; getting the same
    // pointer after SETMAILERROR(true) shows that no new handler was installed.
    const auto installed = errorHandler().target<void (*)(const ErrorObject &)>();
    SETMAILERROR(true);
    EXPECT_TRUE(mailErrorAutomatic());
    EXPECT_EQ(errorHandler().target<void (*)(const ErrorObject &)>(), installed);
    SETMAILERROR(false);
    EXPECT_FALSE(mailErrorAutomatic());
}

TEST_F(MailErrorHandler, SecretsNeverReachTheLogTheFileOrTheReport)
{
    TestServer server(folder());
    maintenanceSettings().reportUrl = server.url("senderror.php");
    setConsent("S");
    // addSecret registers the key for redaction. The long hex argument must also be removed,
    // although it was never registered.
    addSecret("ClaveDeTarifas16");
    protectedBlock([] {
        throw ErrorObject("SQLITE", 26, "No se pudo abrir Tarifas.db con ClaveDeTarifas16", "",
                          List{Value("PRAGMA key='ClaveDeTarifas16'"),
                               Value("0A1B2C3D4E5F60718293A4B5C6D7E8F901234567ABCDEF01")});
    });
    // The same checks run on the error log, the error file and the posted report: the file name
    // stays and neither secret does.
    for (const std::string &text : {readFile(maintenanceSettings().errorLogPath()),
                                     readFile(maintenanceSettings().errorFilePath()), server.postBody(1)}) {
        EXPECT_NE(text.find("Tarifas.db"), std::string::npos) << text;
        EXPECT_EQ(text.find("ClaveDeTarifas16"), std::string::npos) << text;
        EXPECT_EQ(text.find("0A1B2C3D4E5F"), std::string::npos) << text;
    }
}

// A key file that is not safe to read (a link to a device, a FIFO, a file far too large) is a
// gap of the installation: the box names the file and what is wrong, the program's log gets
// the same line, and no report about it goes to the maker. The redaction of secrets, which
// reads the key file too, must not swallow the error on its way.
TEST_F(MailErrorHandler, AKeyFileThatCannotBeReadIsShownAndLoggedNotReported)
{
    const std::string keyFile = file("Murvex.key");
    // Each case plants a different unreadable key file and names the words the error must contain.
    const struct
    {
        const char *kind;
        std::function<void()> plant;
        const char *said;
    } cases[] = {
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", keyFile.c_str()), 0); }, "no es un archivo normal"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(keyFile.c_str(), 0600), 0); }, "no es un archivo normal"},
        {"100 KB", [&] { writeFile(keyFile, "CompanyPassword=x\n" + std::string(100 * 1024, '#')); }, "demasiado grande"},
    };
    const std::string folderBefore = programFolder();
    // The key file is looked up in the program folder, so the program folder is moved into the
    // test folder and put back at the end.
    setProgramFolder(folder());
    const std::string logBefore = SAVELOG(Value(), file("murvex.log"));
    setConsent("S");
    std::vector<std::string> boxes;
    mailErrorHooks().showError = [&](const ErrorObject &error) { boxes.push_back(error.description); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ::unlink(keyFile.c_str());
        c.plant();
        boxes.clear();
        asked = 0;
        // Reading the company password from the planted file raises the error into the handler.
        protectedBlock([] { KeyFile::inProgramFolder().find(InstallationKeys::CompanyPassword); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(keyFile), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.said), std::string::npos) << boxes[0];
        EXPECT_NE(readFile(file("murvex.log")).find(boxes[0]), std::string::npos);
        EXPECT_NE(readFile(maintenanceSettings().errorLogPath()).find(c.said), std::string::npos);
        // asked staying at 0 shows that no report was offered.
        EXPECT_EQ(asked, 0);
    }
    ::unlink(keyFile.c_str());
    SAVELOG(Value(), logBefore.empty() ? defaultLogFileName() : logBefore);
    setProgramFolder(folderBefore);
}
