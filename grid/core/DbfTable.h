#pragma once
// A DBF table open read only as an alias: its records in the order of a tag of its
// compound index (or in physical order without one), deleted records left out. The
// order is read once when the table opens; a record is read from the file only when
// one of its fields is asked for.
#include "grid/core/TableAlias.h"

#include <memory>
#include <string>
#include <vector>

class DbfFile;

class DbfTable : public TableAlias
{
public:
    // memoFileName and indexFileName may be empty; tag empty: the index's first tag.
    DbfTable(const std::string &fileName, const std::string &memoFileName = {},
             const std::string &indexFileName = {}, const std::string &tag = {});
    ~DbfTable() override;

    long KeyCount() const override { return long(m_order.size()); }
    long KeyPosition() const override { return m_position; }
    bool GoToKey(long position) override;
    bool Skip(long count = 1) override;
    const std::vector<FieldInfo> &Structure() const override;
    Value FieldGet(const std::string &name) override;

    // The record number at the current key position; 0 at the end.
    long RecNo() const;
    long RecordReads() const;

private:
    std::unique_ptr<DbfFile> m_file;
    std::vector<uint32_t> m_order;
    long m_position = 0;
};
