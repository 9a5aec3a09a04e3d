/*
 * Keeps the whole result of a statement in memory with a cursor index over it, and edits one row
 * at a time through a separate buffer. Open fetches the rows, column names and row ids from the
 * data source. FastEdit or FastAddNew fill the buffer and FieldPut changes it. FastUpdate writes
 * the buffer through the source's WriteDatasetRow and copies it into the cached rows, while
 * FastCancel drops it. While an edit is open, FieldGet reads the buffer instead of the cached row.
 */
#include "data/SQLDataset.h"

#include <strings.h>

TSQLQuery::TSQLQuery(TDataSource &source, std::string sql, Params params, std::string table)
    : oSource(source), cSql(std::move(sql)), aParams(std::move(params)), cTable(std::move(table))
{
}

bool TSQLQuery::Open()
{
    ColumnNames fields;
    std::vector<int64_t> rowIds;
    // Errors are raised by the source when it says so; otherwise they only add to its list.
    const size_t errorsBefore = oSource.aErrors.size();
    // FetchDataset hands back rows even when it fails, so growth of the error list is the signal;
    // on failure the previous rows, ids and fields are kept.
    Rows rows = oSource.FetchDataset(cSql, aParams, cTable, fields, rowIds);
    if (oSource.aErrors.size() > errorsBefore)
        return false;
    m_rows = std::move(rows);
    m_rowIds = std::move(rowIds);
    m_fields = std::move(fields);
    m_open = true;
    m_mode = Mode::Browse;
    GoTop();
    return true;
}

void TSQLQuery::Close()
{
    m_rows.clear();
    m_rowIds.clear();
    m_pos = 0;
    m_open = false;
    m_mode = Mode::Browse;
}

bool TSQLQuery::Refresh()
{
    const int64_t current = RowId();
    const size_t position = m_pos;
    // Open moves to the first row, so the old position is restored afterwards: by row id when
    // possible, otherwise clamped, e.g. position 7 with only 5 rows left becomes 5, which is Eof.
    if (!Open())
        return false;
    if (current == 0 || !GotoRowId(current))
        m_pos = std::min(position, m_rows.size());
    return true;
}

void TSQLQuery::GoTop()
{
    m_pos = 0;
    m_bof = false;
}

void TSQLQuery::GoBottom()
{
    m_pos = m_rows.empty() ? 0 : m_rows.size() - 1;
    m_bof = false;
}

void TSQLQuery::Skip(long count)
{
    // The cursor stays within 0 to RecCount, where RecCount means Eof; moving before the first row
    // sets Bof, e.g. position 2 skipped by -5 ends at 0 with Bof true.
    long target = long(m_pos) + count;
    m_bof = target < 0;
    if (target < 0)
        target = 0;
    if (size_t(target) > m_rows.size())
        target = long(m_rows.size());
    m_pos = size_t(target);
}

bool TSQLQuery::Eof() const
{
    return m_pos >= m_rows.size();
}

size_t TSQLQuery::RecNo() const
{
    return m_pos + 1;
}

int TSQLQuery::FieldPos(const std::string &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (strcasecmp(m_fields[i].c_str(), name.c_str()) == 0)
            return int(i) + 1;
    return 0;
}

Value TSQLQuery::FieldGet(const std::string &name) const
{
    return FieldGet(FieldPos(name));
}

Value TSQLQuery::FieldGet(int position) const
{
    if (position < 1)
        return {};
    const size_t index = size_t(position - 1);
    if (m_mode != Mode::Browse)
        return index < m_buffer.size() ? m_buffer[index] : Value();
    // At Eof, or past the end of a short row, the answer is none instead of an out-of-range read.
    if (Eof() || index >= m_rows[m_pos].size())
        return {};
    return m_rows[m_pos][index];
}

bool TSQLQuery::FieldPut(const std::string &name, const Value &value)
{
    return FieldPut(FieldPos(name), value);
}

bool TSQLQuery::FieldPut(int position, const Value &value)
{
    if (m_mode == Mode::Browse || position < 1 || size_t(position) > m_buffer.size())
        return false;
    m_buffer[size_t(position - 1)] = value;
    m_changed[size_t(position - 1)] = true;
    return true;
}

int64_t TSQLQuery::RowId() const
{
    if (Eof() || m_pos >= m_rowIds.size())
        return 0;
    return m_rowIds[m_pos];
}

bool TSQLQuery::GotoRowId(int64_t rowId)
{
    for (size_t i = 0; i < m_rowIds.size(); ++i)
        if (m_rowIds[i] == rowId) {
            m_pos = i;
            m_bof = false;
            return true;
        }
    return false;
}

bool TSQLQuery::FastEdit()
{
    // Editing needs a known table and a row id, so rows fetched without ids cannot be edited.
    if (!m_open || Eof() || cTable.empty() || RowId() == 0)
        return false;
    m_mode = Mode::Edit;
    m_buffer = m_rows[m_pos];
    m_buffer.resize(m_fields.size());
    m_changed.assign(m_fields.size(), false);
    return true;
}

bool TSQLQuery::FastAddNew()
{
    if (!m_open || cTable.empty())
        return false;
    m_mode = Mode::Append;
    m_buffer.assign(m_fields.size(), Value());
    m_changed.assign(m_fields.size(), false);
    return true;
}

bool TSQLQuery::FastUpdate()
{
    if (m_mode == Mode::Browse)
        return false;
    int64_t rowId = m_mode == Mode::Edit ? RowId() : 0;
    // When the write fails, the edit stays open with its buffer, so the caller can retry or
    // cancel.
    if (!oSource.WriteDatasetRow(cTable, rowId, m_fields, m_buffer, m_changed))
        return false;
    if (m_mode == Mode::Edit) {
        m_rows[m_pos] = m_buffer;
    } else {
        m_rows.push_back(m_buffer);
        // Row ids are padded with zeros up to the new row so that indexes stay aligned, e.g. three
        // rows fetched without ids give ids 0, 0, 0 and the new one goes at index 3; the new row's
        // id is whatever rowId holds after the write.
        m_rowIds.resize(m_rows.size() - 1, 0);
        m_rowIds.push_back(rowId);
        m_pos = m_rows.size() - 1;
    }
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_changed.clear();
    return true;
}

void TSQLQuery::FastCancel()
{
    m_mode = Mode::Browse;
    m_buffer.clear();
    m_changed.clear();
}

bool TSQLQuery::FieldModified(int position) const
{
    return m_mode != Mode::Browse && position >= 1 && size_t(position) <= m_changed.size() &&
           m_changed[size_t(position - 1)];
}

Value TSQLQuery::FieldOriginal(int position) const
{
    if (m_mode != Mode::Edit || position < 1 || Eof() || size_t(position) > m_rows[m_pos].size())
        return {};
    return m_rows[m_pos][size_t(position - 1)];
}

bool TSQLQuery::FastDelete()
{
    const int64_t rowId = RowId();
    if (m_mode != Mode::Browse || rowId == 0 || cTable.empty())
        return false;
    if (!oSource.Execute("DELETE FROM " + cTable + " WHERE " + oSource.RowIdColumn() + "=?", {Value((long long)rowId)}))
        return false;
    // The position is not moved, so the row after the deleted one becomes current, or Eof when the
    // last row was deleted.
    m_rows.erase(m_rows.begin() + long(m_pos));
    m_rowIds.erase(m_rowIds.begin() + long(m_pos));
    return true;
}

// The table name doubles as cTable, so the rows are editable when the table has row ids.
TSQLTable::TSQLTable(TDataSource &source, const std::string &table)
    : TSQLQuery(source, "SELECT * FROM " + table, {}, table)
{
}
