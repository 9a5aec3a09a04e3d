#pragma once
// A DBF table file read as it lies on disk: the header, the field descriptors and the
// records in their physical order. Every size and offset of the header is checked
// against the file before a record is read.
#include "grid/core/BoundedFile.h"
#include "grid/core/TableAlias.h"

#include <memory>
#include <string>
#include <vector>

class FptFile;

class DbfFile
{
public:
    // memoFileName: the FPT file of the memo fields; empty when the table has none.
    explicit DbfFile(const std::string &fileName, const std::string &memoFileName = {});
    ~DbfFile();

    long RecordCount() const { return m_records; }
    const std::vector<FieldInfo> &Structure() const { return m_fields; }

    // Reads a record (1-based) into the current buffer; counted in RecordReads().
    void ReadRecord(long record);
    long CurrentRecord() const { return m_current; }
    bool Deleted() const;
    // The value of field n (1-based) of the current record.
    Value Field(int field);
    // The deletion marks of every record, read in one pass over the file.
    std::vector<bool> DeletionMarks();

    long RecordReads() const { return m_reads; }

private:
    BoundedFile m_file;
    std::unique_ptr<FptFile> m_memo;
    std::vector<FieldInfo> m_fields;
    std::vector<int> m_offsets;  // of each field within the record
    long m_records = 0;
    uint32_t m_headerLength = 0;
    uint32_t m_recordLength = 0;
    long m_current = 0;
    std::string m_buffer;
    long m_reads = 0;
};
