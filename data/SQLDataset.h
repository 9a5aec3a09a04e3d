#pragma once
// Datasets over a data source: TSQLQuery holds the rows of a statement with a cursor,
// column access by name and row-by-row editing; TSQLTable is the query of a whole
// table. Rows that come from one known table carry their row id, so an edited row
// is written back with UPDATE ... WHERE rowid = ?; every value travels as a parameter.
#include "data/DataSource.h"

#include <string>
#include <vector>

class TSQLQuery : public Object
{
public:
    // table: the one table the rows come from, when known (makes the rows editable).
    TSQLQuery(TDataSource &source, std::string sql, Params params = {}, std::string table = {});

    TDataSource &oSource;
    const std::string cSql;
    const Params aParams;
    const std::string cTable;

    bool Open();
    void Close();
    bool Refresh();  // reads the rows again, staying on the same row id when it can
    bool IsOpen() const { return m_open; }

    void GoTop();
    void GoBottom();
    void Skip(long count = 1);
    bool Eof() const;
    bool Bof() const { return m_bof; }
    size_t RecNo() const;  // 1-based; RecCount() + 1 at the end
    size_t RecCount() const { return m_rows.size(); }

    const ColumnNames &AFields() const { return m_fields; }
    int FieldPos(const std::string &name) const;  // 1-based, ignoring case; 0 when missing
    Value FieldGet(const std::string &name) const;
    Value FieldGet(int position) const;  // 1-based
    // Only while editing or appending; false for an unknown column.
    bool FieldPut(const std::string &name, const Value &value);
    bool FieldPut(int position, const Value &value);

    int64_t RowId() const;  // 0 when the rows carry no row ids or at the end
    bool GotoRowId(int64_t rowId);

    // Start editing the current row / a new empty row, write it back, or drop the edit.
    bool FastEdit();
    bool FastAddNew();
    bool FastUpdate();
    void FastCancel();
    // Deletes the current row from its table; the next row becomes the current one.
    bool FastDelete();
    bool Editing() const { return m_mode != Mode::Browse; }
    // While editing: whether the field was written since the edit began, and its value
    // from before the edit (none for a new row).
    bool FieldModified(int position) const;
    Value FieldOriginal(int position) const;

    const Rows &AllRows() const { return m_rows; }

private:
    enum class Mode { Browse, Edit, Append };
    Rows m_rows;
    std::vector<int64_t> m_rowIds;
    ColumnNames m_fields;
    size_t m_pos = 0;
    bool m_open = false;
    bool m_bof = false;
    Mode m_mode = Mode::Browse;
    Row m_buffer;
    std::vector<bool> m_changed;
};

class TSQLTable : public TSQLQuery
{
public:
    TSQLTable(TDataSource &source, const std::string &table);
};
