/*
 * Reads the rows of a SQLite query one at a time for a listing. Open prepares the statement,
 * describes each column from its declared type, and takes the first step, waiting while the
 * database is locked. It then types the columns that have no declaration from their values. Each
 * column of the current row is read from the statement only when first asked for, then converted
 * to its field's type and cached until the next step. The row count comes from a separate counting
 * statement and is cached until Close. Close finalizes the statement only if its connection still
 * holds it.
 */
#include "listings/QueryDataset.h"

#include "common/Dates.h"
#include "common/NumberText.h"
#include "common/TextProcs.h"
#include "data/SqlFunctions.h"
#include "data/SqliteRows.h"
#include "listings/RowCountSql.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <thread>

QueryDataset::QueryDataset(TSQLiteDataSource &source, std::string sql, Params params)
    : m_source(source), m_sql(std::move(sql)), m_params(std::move(params))
{
}

ListingField fieldOfDeclaredType(const std::string &declaredType)
{
    ListingField field;
    const std::string upper = UPPER(ALLTRIM(declaredType));
    const size_t open = upper.find('(');
    // The base is the text before any "(", so for "DECIMAL(10,2)" it is "DECIMAL".
    const std::string base = ALLTRIM(upper.substr(0, open));
    if (open != std::string::npos) {
        // The length is read from the text after "(", and the decimals from the text after the
        // comma ("10,2)" and "2)" here).
        field.nSqlLen = int(VAL(upper.substr(open + 1)));
        const size_t comma = upper.find(',', open);
        if (comma != std::string::npos)
            field.nSqlDec = int(VAL(upper.substr(comma + 1)));
    }
    auto contains = [&](const char *word) { return base.find(word) != std::string::npos; };
    // DATE must match exactly, because "DATETIME" also contains "DATE"; the order of the tests
    // decides which word wins.
    if (base.empty())
        field.cType = 'U';
    else if (base == "DATE")
        field.cType = 'D';
    else if (contains("DATETIME") || contains("TIMESTAMP"))
        field.cType = 'T';
    else if (contains("BOOL") || base == "LOGICAL")
        field.cType = 'L';
    else if (contains("INT") || contains("DEC") || contains("NUM") || contains("REAL") || contains("FLOA") ||
             contains("DOUB") || contains("CURRENCY"))
        field.cType = 'N';
    else
        field.cType = 'C';
    // Length and decimals are taken straight from the SQL declaration.
    field.nLen = field.nSqlLen;
    field.nDec = field.nSqlDec;
    return field;
}

QueryDataset::~QueryDataset()
{
    Close();
}

void QueryDataset::describeFields(sqlite3_stmt *statement)
{
    m_fields.clear();
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char *declared = sqlite3_column_decltype(statement, i);
        // A column of an expression has no declared type, so it starts as 'U'.
        ListingField field = fieldOfDeclaredType(declared ? declared : "");
        const char *name = sqlite3_column_name(statement, i);
        const char *table = sqlite3_column_table_name(statement, i);
        field.cName = name ? name : "";
        field.cTable = table ? table : "";
        // A column with no table (an expression) is referred to by its name alone.
        field.cFullName = field.cTable.empty() ? field.cName : field.cTable + "." + field.cName;
        m_fields.push_back(std::move(field));
    }
}

bool QueryDataset::Open()
{
    // Releases any earlier statement, so Open can be called again on the same dataset.
    Close();
    m_statement = m_source.Prepare(m_sql, m_params);
    if (!m_statement)
        return false;
    m_connection = m_source.Handle();
    describeFields(m_statement);
    m_kinds.clear();
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_kinds.push_back(sqliteColumnKind(m_statement, int(i)));
    m_row.assign(m_fields.size(), Value());
    m_read.assign(m_fields.size(), false);
    m_recNo = 1;
    // A failed first step leaves the dataset closed and returns false.
    if (!firstStep()) {
        Close();
        return false;
    }
    // Runs after the first step because it reads the first row's values.
    typeUndeclaredFields();
    return true;
}

bool QueryDataset::firstStep()
{
    requestSqlAbort(false);
    // The handler runs every 250 virtual machine steps so window events can run during a long
    // sort.
    if (m_source.lAllowProcessMessages)
        sqlite3_progress_handler(m_connection, 250, SqliteProgressHandler, nullptr);
    // The guard removes the handler however the loop returns.
    const auto handlerOff = qScopeGuard([this] { sqlite3_progress_handler(m_connection, 0, nullptr, nullptr); });
    for (int waits = 0;; ++waits) {
        const int rc = sqlite3_step(m_statement);
        // Compares the primary result code, so extended busy codes count too; after busyRetries
        // waits the busy result is handed to took, which records it as an error.
        if ((rc & 0xFF) != SQLITE_BUSY || waits >= TSQLiteDataSource::busyRetries)
            return took(rc);
        // The statement is reset before sleeping so the step starts the query again.
        sqlite3_reset(m_statement);
        std::this_thread::sleep_for(std::chrono::milliseconds(TSQLiteDataSource::busyWaitMs));
    }
}

bool QueryDataset::took(int rc)
{
    if (rc == SQLITE_ROW) {
        m_eof = false;
        // A new row marks every cached column as unread, so column() reads it from the statement
        // again.
        std::fill(m_read.begin(), m_read.end(), false);
        return true;
    }
    m_eof = true;
    if (rc == SQLITE_DONE)
        return true;
    m_source.nLastError = rc & 0xFF;
    const std::string message = sqlite3_errmsg(m_connection);
    const std::string operation = sqlite3_sql(m_statement);
    sqlite3_reset(m_statement);
    // The statement is reset after its SQL and the error message have been copied, and the result
    // is whatever NewError returns.
    return m_source.NewError(message, rc & 0xFF, operation);
}

void QueryDataset::typeUndeclaredFields()
{
    std::vector<size_t> open;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].cType != 'U')
            continue;
        // Read while the type is still 'U', so column() converts nothing.
        if (const Value &first = column(i); !first.isNil())
            m_fields[i].cType = first.typeLetter();
        else
            open.push_back(i);
    }
    // The row is read again in the types now known.
    std::fill(m_read.begin(), m_read.end(), false);
    // With no rows there is nothing to learn from, so every open column becomes 'C'.
    if (open.empty() || m_eof)
        return setDefaultTypes();
    // Rare: a column of an expression that is null on the first row. A second pass over
    // the query finds each one's first value.
    sqlite3_stmt *statement = m_source.Prepare(m_sql, m_params);
    if (!statement)
        return setDefaultTypes();
    // Stops as soon as every open column has a value, or when the rows run out.
    while (!open.empty() && sqlite3_step(statement) == SQLITE_ROW) {
        for (auto i = open.begin(); i != open.end();) {
            const Value value = sqliteColumnValue(statement, int(*i), m_source.lUtfToAnsi);
            if (value.isNil()) {
                ++i;
                continue;
            }
            m_fields[*i].cType = value.typeLetter();
            i = open.erase(i);
        }
    }
    m_source.Finalize(statement);
    setDefaultTypes();
}

void QueryDataset::setDefaultTypes()
{
    for (ListingField &field : m_fields)
        if (field.cType == 'U')
            field.cType = 'C';
}

bool QueryDataset::statementStillOpen() const
{
    // A different handle means the data source has reopened its connection since Open.
    if (!m_statement || m_source.Handle() != m_connection)
        return false;
    // Walks the connection's list of prepared statements to check that this one is still among
    // them.
    for (sqlite3_stmt *s = sqlite3_next_stmt(m_connection, nullptr); s; s = sqlite3_next_stmt(m_connection, s))
        if (s == m_statement)
            return true;
    return false;
}

void QueryDataset::Close()
{
    // A connection closed meanwhile has finalized the statement with it.
    if (statementStillOpen())
        m_source.Finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    m_row.clear();
    m_read.clear();
    m_eof = true;
    // Drops the cached count, so a reopened query is counted again.
    m_count.reset();
}

size_t QueryDataset::RecCount() const
{
    if (!m_statement)
        return 0;
    if (!m_count)
        m_count = countRows();
    return *m_count;
}

size_t QueryDataset::countRows() const
{
    // The count needs no sorting: a final ORDER BY is left out of it.
    const std::string counting = rowCountSql(m_sql);
    sqlite3_stmt *probe = nullptr;
    // The probe shows whether the counting statement compiles; if it does not, the original query
    // is run and its rows are stepped and counted instead.
    const bool countable = sqlite3_prepare_v2(m_connection, counting.c_str(), -1, &probe, nullptr) == SQLITE_OK && probe;
    sqlite3_finalize(probe);
    sqlite3_stmt *statement = m_source.Prepare(countable ? counting : m_sql, m_params);
    if (!statement)
        return 0;
    size_t count = 0;
    if (countable)
        count = sqlite3_step(statement) == SQLITE_ROW ? size_t(sqlite3_column_int64(statement, 0)) : 0;
    else
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++count;
    m_source.Finalize(statement);
    return count;
}

void QueryDataset::Skip()
{
    if (m_eof)
        return;
    // The number still rises when the step reaches the end, so after the last row it is one more
    // than the count.
    ++m_recNo;
    took(sqlite3_step(m_statement));
}

const Value &QueryDataset::column(size_t index) const
{
    Value &cell = m_row[index];
    if (m_read[index])
        return cell;
    m_read[index] = true;
    // The read uses the column's kind as found at Open.
    cell = sqliteColumnValue(m_statement, int(index), m_source.lUtfToAnsi, m_kinds[index]);
    switch (m_fields[index].cType) {
    case 'D':
        if (cell.isText())
            cell = sqlToDate(cell.textRef());
        break;
    case 'T':
        if (cell.isText())
            cell = sqlToTimestamp(cell.textRef());
        break;
    case 'L':
        // Any number other than zero becomes true.
        if (cell.isNumber())
            cell = cell.number() != 0;
        break;
    default: break;
    }
    return cell;
}

const Value &QueryDataset::FieldRef(int position) const
{
    // Positions are 1-based: position 1 is column 0. Any position outside the row, or a read at
    // the end, gives noValue().
    if (m_eof || position < 1 || size_t(position) > m_row.size())
        return noValue();
    return column(size_t(position - 1));
}
