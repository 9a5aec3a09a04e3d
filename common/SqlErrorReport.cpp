/*
 * Builds the report text of a failed SQL statement from the shared error object, shows it through
 * an installable window callback, and appends it to a log file. SQLERROR checks the subsystem
 * first; errors of other subsystems are raised to the handler instead. A mutex guards the
 * callback.
 */
#include "common/SqlErrorReport.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/ErrorInfo.h"
#include "common/TextProcs.h"

#include <QFile>

#include <mutex>

namespace {
std::mutex reportMutex;
SqlErrorWindow sqlErrorWindow;

const std::string lineBreaks = "\r\n\r\n";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string placeOf(const ErrorObject &error, const std::source_location &where)
{
    // A list cargo with a second entry gives the place itself, as a name and a number shown as
    // name(number); otherwise the caller's source location is used.
    if (error.cargo.isList() && error.cargo.size() > 1) {
        const Value place = error.cargo.at(1);
        return place.at(0).toString() + "(" + place.at(1).toString() + ")";
    }
    return procedureAndLine(where);
}

void appendToLog(const std::string &text)
{
    QFile log(QString::fromLatin1(SqlErrorWords::logFileName.data(), qsizetype(SqlErrorWords::logFileName.size())));
    if (!log.open(QIODevice::ReadWrite))
        return;
    const std::string entry = DTOC(today()) + SqlErrorWords::dateTimeSeparator + TIME() + lineBreaks + text +
                              lineBreaks + std::string(80, SqlErrorWords::ruleCharacter) + lineBreaks;
    // Seeks to the end so each entry is appended. An entry holds the date and time, the report and
    // a rule of 80 dashes, each followed by a blank line.
    log.seek(log.size());
    log.write(entry.data(), qint64(entry.size()));
}
}

ErrorObject &OSQLERROR()
{
    static ErrorObject error;
    return error;
}

SqlErrorWindow setSqlErrorWindow(SqlErrorWindow window)
{
    std::lock_guard lock(reportMutex);
    std::swap(sqlErrorWindow, window);
    return window;
}

std::string sqlErrorText(const ErrorObject &error, std::source_location where)
{
    using namespace SqlErrorWords;
    const Value first = error.arguments.at(0);
    const std::string statement = first.isNil() ? std::string() : first.toString();
    std::string text(heading);
    // The statement is upper-cased first, so "insert into ..." matches "INSERT " as well.
    if (startsWith(UPPER(statement), createWord) || startsWith(UPPER(statement), insertWord))
        text += buildingSentence;
    text += lineBreaks + std::string(descriptionLabel) + error.description;
    text += lineBreaks + std::string(placeLabel) + placeOf(error, where);
    text += lineBreaks + std::string(statementLabel) + statement;
    return text;
}

void SQLERROR(std::source_location where)
{
    // Taken as a copy, so the report does not change if OSQLERROR() is set again meanwhile.
    const ErrorObject error = OSQLERROR();
    const std::string subsystem = UPPER(error.subsystem);
    if (subsystem != SqlErrorWords::sqliteSubsystem && subsystem != SqlErrorWords::mysqlSubsystem) {
        raiseToHandler(error);
        return;
    }
    const std::string text = sqlErrorText(error, where);
    SqlErrorWindow window;
    {
        std::lock_guard lock(reportMutex);
        // The window is copied under the lock and called outside it, so a window that itself calls
        // setSqlErrorWindow does not block on the mutex.
        window = sqlErrorWindow;
    }
    if (window)
        window(text, std::string(SqlErrorWords::windowCaption), std::string(SqlErrorWords::buttonCaption));
    appendToLog(text);
}

void SQLERROR(const ErrorObject &error, std::source_location where)
{
    OSQLERROR() = error;
    SQLERROR(where);
}

Value SQLTOD(const Value &value)
{
    if (!value.isText())
        return value;
    std::string digits = value.text();
    // Removes every "-", so YYYY-MM-DD becomes the YYYYMMDD digits that STOD reads.
    std::erase(digits, SqlErrorWords::sqlDateSeparator);
    return STOD(digits);
}
