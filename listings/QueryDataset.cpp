#include "listings/QueryDataset.h"

#include "common/Dates.h"
#include "common/NumberText.h"
#include "common/TextProcs.h"

QueryDataset::QueryDataset(TSQLiteDataSource &source, std::string sql, Params params)
    : m_source(source), m_sql(std::move(sql)), m_params(std::move(params))
{
}

ListingField fieldOfDeclaredType(const std::string &declaredType)
{
    ListingField field;
    const std::string upper = UPPER(ALLTRIM(declaredType));
    const size_t open = upper.find('(');
    const std::string base = ALLTRIM(upper.substr(0, open));
    if (open != std::string::npos) {
        field.nSqlLen = int(VAL(upper.substr(open + 1)));
        const size_t comma = upper.find(',', open);
        if (comma != std::string::npos)
            field.nSqlDec = int(VAL(upper.substr(comma + 1)));
    }
    auto contains = [&](const char *word) { return base.find(word) != std::string::npos; };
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
    field.nLen = field.nSqlLen;
    field.nDec = field.nSqlDec;
    return field;
}

void QueryDataset::describeFields()
{
    m_fields.clear();
    sqlite3_stmt *statement = m_source.Prepare(m_sql, {});
    if (!statement)
        return;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char *declared = sqlite3_column_decltype(statement, i);
        ListingField field = fieldOfDeclaredType(declared ? declared : "");
        const char *name = sqlite3_column_name(statement, i);
        const char *table = sqlite3_column_table_name(statement, i);
        field.cName = name ? name : "";
        field.cTable = table ? table : "";
        field.cFullName = field.cTable.empty() ? field.cName : field.cTable + "." + field.cName;
        m_fields.push_back(std::move(field));
    }
    m_source.Finalize(statement);
}

bool QueryDataset::Open()
{
    describeFields();
    m_query = std::make_shared<TSQLQuery>(m_source, m_sql, m_params);
    if (!m_query->Open())
        return false;
    // Columns of expressions have no declaration: their type is that of their first value.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].cType != 'U')
            continue;
        m_fields[i].cType = 'C';
        for (const Row &row : m_query->AllRows())
            if (i < row.size() && !row[i].isNil()) {
                m_fields[i].cType = row[i].typeLetter();
                break;
            }
    }
    return true;
}

void QueryDataset::Close()
{
    if (m_query)
        m_query->Close();
}

bool QueryDataset::Eof() const
{
    return !m_query || m_query->Eof();
}

size_t QueryDataset::RecCount() const
{
    return m_query ? m_query->RecCount() : 0;
}

size_t QueryDataset::RecNo() const
{
    return m_query ? m_query->RecNo() : 1;
}

void QueryDataset::Skip()
{
    if (m_query)
        m_query->Skip();
}

Value QueryDataset::FieldGet(int position) const
{
    if (!m_query || position < 1 || size_t(position) > m_fields.size())
        return {};
    const Value value = m_query->FieldGet(position);
    if (value.isNil())
        return value;
    switch (m_fields[size_t(position - 1)].cType) {
    case 'D':
        return value.isText() ? Value(sqlToDate(value.text())) : value;
    case 'T':
        return value.isText() ? Value(sqlToTimestamp(value.text())) : value;
    case 'L':
        return value.isNumber() ? Value(value.number() != 0) : value;
    default:
        return value;
    }
}
