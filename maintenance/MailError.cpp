/*
 * Handles every unhandled error in order. It calls the previous handler, which writes "Error.log"
 * and shows the error unless reports are automatic. If that handler gives the operation up, the
 * log is appended to the rotating error file, and a report is sent, offered or skipped. All state
 * lives in one function-local static: whether the handler is installed, the automatic flag, a
 * guard against re-entry, and the previous handler. SETMAILERROR installs MAILERROR once and keeps
 * the handler it replaces; the UI comes in through MailErrorHooks.
 */
#include "maintenance/MailError.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/ErrorInfo.h"
#include "common/IniFile.h"
#include "common/KeyFile.h"
#include "common/RotatingLog.h"
#include "maintenance/ErrorReport.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/Redaction.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size limit in bytes of the error file; once an append would pass it, the file is rotated.
constexpr int64_t errorFileLimit = 1048576;

struct MailErrorState
{
    bool installed = false;
    bool automatic = false;
    // Set while a report is being prepared, so that an error raised meanwhile is not reported
    // again.
    bool reporting = false;
    ChainedErrorHandler previous;
};

MailErrorState &state()
{
    static MailErrorState mailError;
    return mailError;
}

// Truncating leaves only the latest error in the log; if the file cannot be opened, nothing is
// written.
void writeLastError(const ErrorObject &error)
{
    QFile log(toQt(maintenanceSettings().errorLogPath()));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(QByteArray::fromStdString(lastErrorText(error)));
}

}  // namespace

// A true automatic flag always sends. Otherwise the check is case-sensitive: "S" sends, "No" never
// sends, and "s" or "" asks.
ReportDecision reportDecision(bool automatic, const std::string &consent)
{
    if (automatic || consent == "S")
        return ReportDecision::Send;
    if (!consent.empty() && consent.front() == 'N')
        return ReportDecision::Never;
    return ReportDecision::Ask;
}

std::string reportConsent()
{
    return IniFile(maintenanceSettings().reportIniPath()).GetEntry(words::reportSection, words::reportConsentKey);
}

std::string lastErrorText(const ErrorObject &error)
{
    // Redaction runs over the whole text after it has been put together.
    std::string text = "Fecha: " + TTOC(now()) + "\r\n";
    text += "Programa: " + maintenanceSettings().programFile + "\r\n";
    text += ERRORINFO(error) + "\r\n";
    return redactSecrets(text);
}

bool defaultErrorHandler(const ErrorObject &error, int, bool showDialog)
{
    writeLastError(error);
    if (showDialog && mailErrorHooks().showError)
        mailErrorHooks().showError(error);
    return true;
}

MailErrorHooks &mailErrorHooks()
{
    static MailErrorHooks hooks;
    return hooks;
}

void SETMAILERROR(bool automatic)
{
    MailErrorState &mailError = state();
    mailError.automatic = automatic;
    if (mailError.installed)
        return;
    mailError.installed = true;
    // The handler being replaced is wrapped so that "Error.log" is written first; the default
    // handler writes it itself.
    ErrorHandler replaced = setErrorHandler([](const ErrorObject &error) { MAILERROR(error); });
    if (replaced) {
        mailError.previous = [replaced](const ErrorObject &error, int, bool) {
            writeLastError(error);
            replaced(error);
            return true;
        };
    } else {
        mailError.previous = defaultErrorHandler;
    }
}

bool mailErrorAutomatic()
{
    return state().automatic;
}

void setPreviousErrorHandler(ChainedErrorHandler handler)
{
    state().previous = std::move(handler);
}

void MAILERROR(const ErrorObject &error, int depth)
{
    MailErrorState &mailError = state();
    // The depth becomes 2 when unknown or not positive, else grows by 2: 3 gives 5.
    depth = depth > 0 ? depth + 2 : 2;
    // Whoever installs the scanner finds a gap of the key file in the program's log as well,
    // written before the box waits for its answer.
    const bool installationGap = error.subsystem == InstallationKeys::errorSubsystem;
    if (installationGap)
        InstallationKeys::logOnce(error.description, error.description);
    bool gaveUp = true;
    try {
        // An empty previous handler falls back to the default one, the dialog is shown only when
        // reports are not automatic, and an exception from the handler counts as giving up.
        const ChainedErrorHandler previous = mailError.previous ? mailError.previous : defaultErrorHandler;
        gaveUp = previous(error, depth, !mailError.automatic);
    } catch (...) {
        gaveUp = true;
    }
    // An error raised while a report is being prepared is only recorded: reporting it
    // again could loop for ever.
    if (!gaveUp || mailError.reporting)
        return;
    // A gap in the installation's key file is no fault of the program: no report goes to the
    // maker (the box and the program's log said it).
    if (installationGap)
        return;
    // Exceptions in the report steps are swallowed so that this flag is always cleared again
    // below.
    mailError.reporting = true;
    try {
        // The error is saved to the error file before the decision, so it is kept whatever the
        // decision is.
        SAVEERROR();
        switch (reportDecision(mailError.automatic, reportConsent())) {
        case ReportDecision::Send:
            QZSENDERROR();
            break;
        case ReportDecision::Ask:
            if (mailErrorHooks().askToSend)
                mailErrorHooks().askToSend();
            break;
        case ReportDecision::Never:
            break;
        }
    } catch (...) {
    }
    mailError.reporting = false;
}

void appendToErrorFile(const std::string &errorFile, const std::string &previousFile, const std::string &logText)
{
    if (logText.empty() || errorFile.empty())
        return;
    // A missing file gives -1 from fileSize, which is clamped to 0.
    const int64_t size = std::max<int64_t>(fileSize(errorFile), 0);
    // The 6 counts the three CR LF pairs appended. For example, 1048000 + 600 + 6 = 1048606 >
    // 1048576, so the old previous file is removed, the current one becomes the previous, and the
    // open below creates a new one.
    if (size + int64_t(logText.size()) + 6 > errorFileLimit) {
        QFile::remove(toQt(previousFile));
        replaceFile(errorFile, previousFile);
    }
    // Never through a link planted at the name, and readable by this user alone.
    const QByteArray path = QFile::encodeName(toQt(errorFile));
    // O_NOFOLLOW refuses a symbolic link at the name, and 0600 applies when the file is created.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info;
    // The text is written only to a regular file owned by this user whose mode could be set to
    // 0600; otherwise the file is closed with nothing written.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() && fchmod(fd, 0600) == 0) {
        const std::string text = logText + "\r\n\r\n\r\n";
        // The loop keeps writing after partial writes and stops at the first error or zero-byte
        // write.
        for (size_t written = 0; written < text.size();) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
    }
    ::close(fd);
}

void SAVEERROR()
{
    const MaintenanceSettings &settings = maintenanceSettings();
    appendToErrorFile(settings.errorFilePath(), settings.previousErrorFilePath(),
                      redactSecrets(readWholeFile(settings.errorLogPath())));
}
