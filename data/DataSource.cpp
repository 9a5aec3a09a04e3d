/*
 * Holds the behaviour shared by every data source. QueryValue and QueryRow narrow the subclass's
 * QueryArray result. Query and Table return datasets only when they open, and transactions are
 * plain statements sent through Execute. Quoting turns Values into SQL literals, which
 * ExpandParams puts in place of each "?" while copying quoted text and comments untouched.
 * NewError records errors in aErrors, cLastError and nLastError, and the busy counter drives the
 * UI's busy flag through dataSourceUi().
 */
#include "data/DataSource.h"

#include "common/Dates.h"
#include "data/DataSourceUi.h"
#include "data/SQLDataset.h"

#include <cmath>

TDataSource::TDataSource() = default;
TDataSource::~TDataSource() = default;

Value TDataSource::QueryValue(const std::string &sql, const Value &defaultValue, const Params &params)
{
    // A null first column is treated like no row, so a query that yields NULL also returns
    // defaultValue.
    Row row = QueryRow(sql, params);
    if (row.empty() || row.front().isNil())
        return defaultValue;
    return row.front();
}

Row TDataSource::QueryRow(const std::string &sql, const Params &params, ColumnNames *columnNames)
{
    // Runs the whole query through QueryArray and keeps only the first row; no rows gives an empty
    // Row.
    Rows rows = QueryArray(sql, params, columnNames);
    if (rows.empty())
        return {};
    return rows.front();
}

std::shared_ptr<TSQLQuery> TDataSource::Query(const std::string &sql, const Params &params)
{
    auto query = std::make_shared<TSQLQuery>(*this, sql, params);
    // A dataset that fails to Open is dropped and a null pointer returned, so callers must test
    // the result.
    if (!query->Open())
        return {};
    return query;
}

std::shared_ptr<TSQLTable> TDataSource::Table(const std::string &table)
{
    auto dataset = std::make_shared<TSQLTable>(*this, table);
    if (!dataset->Open())
        return {};
    return dataset;
}

bool TDataSource::BeginTrans()
{
    return Execute("BEGIN");
}

bool TDataSource::CommitTrans()
{
    return Execute("COMMIT");
}

bool TDataSource::RollBackTrans()
{
    return Execute("ROLLBACK");
}

std::string TDataSource::StrSql(const std::string &text) const
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        // Each quote is doubled, so O'Brien becomes O''Brien; the caller adds the surrounding
        // quotes.
        if (c == '\'')
            out += '\'';
    }
    return out;
}

std::string TDataSource::DToSql(const Value &date) const
{
    // Timestamps are checked first; an empty date, or any other kind of value, falls through to
    // DateEmpty.
    if (date.isTimestamp())
        return timestampToSql(date.timestamp());
    if (date.isDate() && !date.date().isEmpty())
        return dateToSql(date.date());
    return DateEmpty;
}

std::string TDataSource::SqlLiteral(const Value &value) const
{
    switch (value.type()) {
    case Value::Type::None:
        return "NULL";
    case Value::Type::Text:
        return "'" + StrSql(value.text()) + "'";
    case Value::Type::Number: {
        double n = value.number();
        // NaN and infinities have no SQL literal and are written as NULL.
        if (!std::isfinite(n))
            return "NULL";
        // Whole numbers below 9e15 in magnitude are exact both as a double and as int64_t, so 42.0
        // is written "42"; 2.5 or 1e16 go through numberToText.
        if (n == std::trunc(n) && std::fabs(n) < 9.0e15)
            return std::to_string(int64_t(n));
        return numberToText(n);
    }
    case Value::Type::Date:
        // An empty date is written as a bare NULL without using DateEmpty, so it is never wrapped
        // in quotes.
        return value.date().isEmpty() ? std::string("NULL") : "'" + DToSql(value) + "'";
    case Value::Type::Timestamp:
        return "'" + DToSql(value) + "'";
    case Value::Type::Logical:
        return value.logical() ? "1" : "0";
    default:
        // Any other value type raises an ErrorObject whatever lAbortOnErrors says.
        throw ErrorObject(errorSubsystem(), 0, "Tipo de valor no admitido en una sentencia SQL", "SqlLiteral");
    }
}

std::string TDataSource::ExpandParams(const std::string &sql, const Params &params) const
{
    std::string out;
    out.reserve(sql.size() + params.size() * 8);
    // next indexes the parameter that the next "?" takes.
    size_t next = 0;
    const size_t n = sql.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = sql[i];
        // Quoted text is copied whole, so a "?" inside it stays literal: single and double quotes,
        // backticks and [bracketed] names.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            // Backslash escapes count only inside '...' and "...", and only for dialects whose
            // backslashEscapes() is true.
            const bool escapes = backslashEscapes() && (c == '\'' || c == '"');
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == close) {
                    // A doubled closing character, as in 'it''s', continues the literal; brackets
                    // have no doubling.
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of sql; the min keeps the copy inside the
            // string when the scan stepped past its end.
            out.append(sql, i, std::min(j, n - 1) - i + 1);
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // A -- comment is copied through its newline, or to the end of sql when no newline
            // follows.
            size_t j = sql.find('\n', i);
            if (j == std::string::npos)
                j = n - 1;
            out.append(sql, i, j - i + 1);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            j = j == std::string::npos ? n - 1 : j + 1;
            out.append(sql, i, j - i + 1);
            i = j;
        } else if (c == '?') {
            if (next >= params.size())
                throw ErrorObject(errorSubsystem(), 0, "Faltan valores para la sentencia SQL", "ExpandParams");
            out += SqlLiteral(params[next++]);
        } else {
            out += c;
        }
    }
    // Leftover parameters raise an error just as missing ones do, so the counts must match
    // exactly.
    if (next != params.size())
        throw ErrorObject(errorSubsystem(), 0, "Sobran valores para la sentencia SQL", "ExpandParams");
    return out;
}

int TDataSource::SetBusy(int n)
{
    // Counts below 1 clamp to 0; only reaching 0 touches the UI, clearing the busy flag if the UI
    // reports it set.
    m_busy = n > 0 ? n : 0;
    if (m_busy == 0) {
        auto &ui = dataSourceUi();
        if (ui.isBusy && ui.setBusy && ui.isBusy())
            ui.setBusy(false);
    }
    return m_busy;
}

bool TDataSource::Ready()
{
    // Timer runs on every call, before the busy check.
    Timer();
    auto &ui = dataSourceUi();
    // While the count is above 0 the caller is refused, and the busy flag is set and a beep given
    // when those hooks exist.
    if (m_busy != 0) {
        if (ui.setBusy)
            ui.setBusy(true);
        if (ui.beep)
            ui.beep();
        return false;
    }
    if (ui.isBusy && ui.setBusy && ui.isBusy())
        ui.setBusy(false);
    return true;
}

bool TDataSource::GetLock(const std::string &)
{
    // The base source keeps no named locks and grants every GetLock and ReleaseLock.
    return true;
}

bool TDataSource::ReleaseLock(const std::string &)
{
    return true;
}

void TDataSource::ClearErrors()
{
    aErrors.clear();
    cLastError.clear();
    nLastError = 0;
}

bool TDataSource::NewError(const std::string &description, int code, const std::string &operation, bool noShow)
{
    // The error is stored before it is shown or thrown, so aErrors and cLastError hold it even
    // when lAbortOnErrors raises it.
    ErrorObject error(errorSubsystem(), code, description, operation);
    aErrors.push_back(error);
    cLastError = description;
    nLastError = code;
    if (lDisplayErrors && !noShow) {
        if (auto &show = dataSourceUi().showError)
            show(error);
    }
    if (lAbortOnErrors)
        throw error;
    return false;
}

void TDataSource::ShowErrors() const
{
    if (auto &show = dataSourceUi().showError)
        for (const ErrorObject &error : aErrors)
            show(error);
}

Rows TDataSource::FetchDataset(const std::string &sql, const Params &params, const std::string &,
                               ColumnNames &columnNames, std::vector<int64_t> &rowIds)
{
    // The base source has no row ids, so rowIds stays empty and the table name is unused.
    rowIds.clear();
    return QueryArray(sql, params, &columnNames);
}

bool TDataSource::WriteDatasetRow(const std::string &table, int64_t &rowId, const ColumnNames &columnNames,
                                  const Row &values, const std::vector<bool> &changed)
{
    Params params;
    std::string sql;
    if (rowId == 0) {
        std::string names, marks;
        // Only columns flagged in changed are written; changed needs an entry for every index
        // below both sizes.
        for (size_t i = 0; i < columnNames.size() && i < values.size(); ++i) {
            if (!changed[i])
                continue;
            names += (names.empty() ? "" : ",") + columnNames[i];
            marks += marks.empty() ? "?" : ",?";
            params.push_back(values[i]);
        }
        // With no changed column the row gets DEFAULT VALUES; columns {a,b} with only b changed
        // give "INSERT INTO t(b) VALUES(?)".
        sql = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                            : "INSERT INTO " + table + "(" + names + ") VALUES(" + marks + ")";
        if (!Execute(sql, params))
            return false;
        rowId = LastInsertRowId();
        return true;
    }
    std::string sets;
    for (size_t i = 0; i < columnNames.size() && i < values.size(); ++i) {
        if (!changed[i])
            continue;
        sets += (sets.empty() ? "" : ",") + columnNames[i] + "=?";
        params.push_back(values[i]);
    }
    // An existing row with nothing changed needs no statement and counts as written.
    if (sets.empty())
        return true;
    // The id goes last, matching the final "?" of the WHERE on RowIdColumn().
    params.push_back(rowId);
    return Execute("UPDATE " + table + " SET " + sets + " WHERE " + RowIdColumn() + "=?", params);
}
