#pragma once
// A listing dataset over a query of a local SQLite database: the rows of the query, read
// one at a time as the listing goes (only the current row is held, whatever the number of
// rows), and each result column described from the database's own declaration (table,
// name, declared type and size), so ":table.field" references and typed empty values work.
// Values are given in the column's declared type (dates stored as text come back as dates).
#include "data/SQLiteDataSource.h"
#include "data/SqliteRows.h"
#include "listings/ListingDataset.h"

#include <optional>

class QueryDataset : public ListingDataset
{
public:
    QueryDataset(TSQLiteDataSource &source, std::string sql, Params params = {});
    ~QueryDataset() override;
    QueryDataset(const QueryDataset &) = delete;
    QueryDataset &operator=(const QueryDataset &) = delete;

    bool Open() override;
    void Close() override;
    bool Eof() const override { return m_eof; }
    // Counted by the database the first time it is asked for, without keeping the rows.
    size_t RecCount() const override;
    size_t RecNo() const override { return m_recNo; }
    void Skip() override;
    const Value &FieldRef(int position) const override;
    const std::vector<ListingField> &Fields() const override { return m_fields; }
    void Finalize() override { m_source.Abort(); }

private:
    void describeFields(sqlite3_stmt *statement);
    // The first step runs the query's sorting: it lets window events run and can be
    // stopped, and it waits for a locked database like any other statement.
    bool firstStep();
    // Takes the row a step gave; false on an error (recorded by the data source).
    bool took(int stepResult);
    // Columns of expressions have no declaration: their type is that of their first value.
    void typeUndeclaredFields();
    void setDefaultTypes();
    bool statementStillOpen() const;
    // A column of the current row, read from the statement the first time it is asked for
    // and given in the field's type.
    const Value &column(size_t index) const;
    size_t countRows() const;

    TSQLiteDataSource &m_source;
    const std::string m_sql;
    const Params m_params;
    sqlite3_stmt *m_statement = nullptr;
    sqlite3 *m_connection = nullptr;  // the connection the statement belongs to
    std::vector<SqliteColumnKind> m_kinds;
    mutable Row m_row;
    mutable std::vector<char> m_read;  // char, not bool: asked on every read
    bool m_eof = true;
    size_t m_recNo = 1;
    mutable std::optional<size_t> m_count;
    std::vector<ListingField> m_fields;
};

// The listing type letter, length and decimals of an SQL declared type ("VARCHAR(40)",
// "DECIMAL(10,2)", "DATE", ...); an empty declaration gives type 'U'.
ListingField fieldOfDeclaredType(const std::string &declaredType);
