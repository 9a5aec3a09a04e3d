#pragma once
// What is left of a damaged database file, read page by page without the SQLite engine,
// for a repair when the engine cannot even read the file's schema (a damaged first page, a
// cut file). The file format is SQLite's: pages of b-trees whose leaves hold the rows as
// records, long records continued in overflow pages, the schema itself a table of records
// (type, name, table, root page, CREATE statement) rooted on the first page.
//
// The schema records are looked for on every page, so that those outside a damaged first
// page are found; the first page's own are looked for cell by cell. Each table's rows are
// then read from its root page down through whatever pages still read; a page that does
// not read as a page of the table is skipped with its subtree, a record that does not
// decode is skipped alone. Pages that are free (not reached from any root) are not read.
#include "common/Value.h"
#include "data/EncVfs.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct SalvagedTable
{
    std::string name;
    std::string createSql;  // the table's CREATE TABLE statement, as the schema kept it
    uint32_t rootPage = 0;
    // Rows as the records hold them, in the table's column order, with their row ids.
    std::vector<int64_t> rowIds;
    Rows rows;
};

class PageSalvage
{
public:
    // keys: the file's key table; none for a plain file.
    PageSalvage(const std::string &file, std::optional<EncKeyTable> keys);

    // False when the file cannot be opened or holds no page.
    bool opened() const { return m_pages > 0; }
    // Every table of the schema records found (sqlite_sequence among them), by name.
    const std::vector<SalvagedTable> &tables() const { return m_tables; }
    const SalvagedTable *table(const std::string &name) const;

private:
    bool readPage(uint32_t number, std::vector<unsigned char> &bytes) const;
    void findSchema();
    void addSchemaRecord(const Row &record);
    void readTable(SalvagedTable &table) const;
    // The rows of the cells of a leaf page of a table.
    void readLeaf(const std::vector<unsigned char> &page, size_t header, SalvagedTable &table) const;
    void collectLeaves(uint32_t page, int depth, std::vector<uint32_t> &leaves, std::vector<bool> &seen) const;
    bool readCell(const std::vector<unsigned char> &page, size_t offset, int64_t &rowId, std::string &payload) const;

    std::string m_file;
    std::optional<EncKeyTable> m_keys;
    int m_fd = -1;
    uint32_t m_pageSize = 4096;
    uint32_t m_usable = 4096;
    uint32_t m_pages = 0;
    std::vector<SalvagedTable> m_tables;

public:
    ~PageSalvage();
    PageSalvage(const PageSalvage &) = delete;
    PageSalvage &operator=(const PageSalvage &) = delete;
};

// The values of a record (SQLite's record format): none when it does not decode whole.
std::optional<Row> decodeRecord(const std::string &payload);
