/*
 * Builds the key order once in the constructor, either from an index tag or as 1..RecordCount, and
 * drops every record whose deletion mark is set. Navigation only moves a 1-based position through
 * that list. FieldGet reads a record from the file only when it differs from the record already
 * buffered.
 */
#include "grid/core/DbfTable.h"

#include "grid/core/CdxIndex.h"
#include "grid/core/DbfFile.h"

DbfTable::DbfTable(const std::string &fileName, const std::string &memoFileName, const std::string &indexFileName,
                   const std::string &tag)
    : m_file(std::make_unique<DbfFile>(fileName, memoFileName))
{
    const std::vector<bool> deleted = m_file->DeletionMarks();
    std::vector<uint32_t> order;
    if (indexFileName.empty()) {
        for (long r = 1; r <= m_file->RecordCount(); ++r)
            order.push_back(uint32_t(r));
    } else {
        CdxIndex index(indexFileName);
        // An empty tag picks the first tag; if the index has no tags, the empty name goes to
        // Order.
        const std::string chosen = tag.empty() && !index.Tags().empty() ? index.Tags().front() : tag;
        order = index.Order(chosen, uint32_t(m_file->RecordCount()));
    }
    for (uint32_t record : order) {
        if (!deleted[record - 1])
            m_order.push_back(record);
    }
    // Position 0 means no current record, so an empty table starts there.
    m_position = m_order.empty() ? 0 : 1;
}

DbfTable::~DbfTable() = default;

bool DbfTable::GoToKey(long position)
{
    if (position < 1 || position > KeyCount()) {
        // Moving outside 1..KeyCount leaves no current record, and Skip then refuses to move until
        // GoToKey sets a valid position.
        m_position = 0;
        return false;
    }
    m_position = position;
    return true;
}

bool DbfTable::Skip(long count)
{
    if (m_position == 0)
        return false;
    return GoToKey(m_position + count);
}

const std::vector<FieldInfo> &DbfTable::Structure() const
{
    return m_file->Structure();
}

long DbfTable::RecNo() const
{
    return m_position == 0 ? 0 : long(m_order[size_t(m_position - 1)]);
}

long DbfTable::RecordReads() const
{
    return m_file->RecordReads();
}

Value DbfTable::FieldGet(const std::string &name)
{
    const int field = FieldPos(name);
    if (field == 0 || m_position == 0)
        return {};
    // Consecutive reads of the same record's fields cost one file read.
    if (m_file->CurrentRecord() != RecNo())
        m_file->ReadRecord(RecNo());
    return m_file->Field(field);
}
