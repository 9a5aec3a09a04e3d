#include "maintenance/MailError.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/ErrorInfo.h"
#include "common/IniFile.h"
#include "maintenance/ErrorReport.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/Redaction.h"

#include <QFile>

namespace {

constexpr int64_t errorFileLimit = 1048576;

struct MailErrorState
{
    bool installed = false;
    bool automatic = false;
    bool reporting = false;
    ChainedErrorHandler previous;
};

MailErrorState &state()
{
    static MailErrorState mailError;
    return mailError;
}

void writeLastError(const ErrorObject &error)
{
    QFile log(toQt(maintenanceSettings().errorLogPath()));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(QByteArray::fromStdString(lastErrorText(error)));
}

}  // namespace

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
    depth = depth > 0 ? depth + 2 : 2;
    bool gaveUp = true;
    try {
        const ChainedErrorHandler previous = mailError.previous ? mailError.previous : defaultErrorHandler;
        gaveUp = previous(error, depth, !mailError.automatic);
    } catch (...) {
        gaveUp = true;
    }
    // An error raised while a report is being prepared is only recorded: reporting it
    // again could loop for ever.
    if (!gaveUp || mailError.reporting)
        return;
    mailError.reporting = true;
    try {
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
    if (logText.empty())
        return;
    const int64_t size = std::max<int64_t>(fileSize(errorFile), 0);
    if (size + int64_t(logText.size()) + 6 > errorFileLimit) {
        QFile::remove(toQt(previousFile));
        replaceFile(errorFile, previousFile);
    }
    QFile file(toQt(errorFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QByteArray::fromStdString(logText + "\r\n\r\n\r\n"));
}

void SAVEERROR()
{
    const MaintenanceSettings &settings = maintenanceSettings();
    appendToErrorFile(settings.errorFilePath(), settings.previousErrorFilePath(),
                      redactSecrets(readWholeFile(settings.errorLogPath())));
}
