#pragma once
// A listing dataset over a query of a local SQLite database: the rows of the query, and
// each result column described from the database's own declaration (table, name, declared
// type and size), so ":table.field" references and typed empty values work. Values are
// given in the column's declared type (dates stored as text come back as dates).
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "listings/ListingDataset.h"

#include <memory>

class QueryDataset : public ListingDataset
{
public:
    QueryDataset(TSQLiteDataSource &source, std::string sql, Params params = {});

    bool Open() override;
    void Close() override;
    bool Eof() const override;
    size_t RecCount() const override;
    size_t RecNo() const override;
    void Skip() override;
    Value FieldGet(int position) const override;
    const std::vector<ListingField> &Fields() const override { return m_fields; }
    void Finalize() override { m_source.Abort(); }

private:
    void describeFields();

    TSQLiteDataSource &m_source;
    const std::string m_sql;
    const Params m_params;
    std::shared_ptr<TSQLQuery> m_query;
    std::vector<ListingField> m_fields;
};

// The listing type letter, length and decimals of an SQL declared type ("VARCHAR(40)",
// "DECIMAL(10,2)", "DATE", ...); an empty declaration gives type 'U'.
ListingField fieldOfDeclaredType(const std::string &declaredType);
