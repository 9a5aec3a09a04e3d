#pragma once
// What is left of a damaged database file, read page by page without the SQLite engine,
// for a repair when the engine cannot even read the file's schema (a damaged first page, a
// cut file). The file format is SQLite's: pages of b-trees whose leaves hold the rows as
// records, long records continued in overflow pages, the schema itself a table of records
// (type, name, table, root page, CREATE statement) rooted on the first page.
//
// The schema records are looked for on every page, so that those outside a damaged first
// page are found; the first page's own are looked for cell by cell. A table the program
// defines whose record is lost is still looked for, under the program's definition. Each
// table's rows are then read from its root page down through whatever pages still read; a
// page that does not read as a page of the table is skipped with its subtree (the table is
// then incomplete when the page stood above the leaves), a record that does not decode is
// skipped alone.
//
// The leaf pages of tables that no tree reaches, that are not on the file's list of free
// pages and hold no schema record, are given apart: the rows of an incomplete table are
// among them, and only the caller can tell whose they are.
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
    uint32_t rootPage = 0;  // 0: the schema record is lost
    // False when the tree could not be read whole (a page of it does not read as one, or
    // its root is not known): rows of the table may lie on pages no tree reaches.
    bool complete = true;
    // Rows as the records hold them, in the table's column order, with their row ids.
    std::vector<int64_t> rowIds;
    Rows rows;
};

// An index of a table, as far as its own tree still reads: each entry's key values (the
// indexed columns' values, in the index's order) by the row id it points to. The rows of a
// table whose tree is broken are still told by its index when the index's tree reads.
struct SalvagedIndex
{
    std::string name;
    std::string table;
    uint32_t rootPage = 0;
    std::map<int64_t, Row> keys;
};

// A leaf page of a table that no readable tree reaches.
struct OrphanLeaf
{
    uint32_t page = 0;
    std::vector<int64_t> rowIds;
    Rows rows;
};

// A table the program defines: its name and the CREATE TABLE statement a build gives it.
struct DefinedTable
{
    std::string name;
    std::string createSql;
};

class PageSalvage
{
public:
    // keys: the file's key table; none for a plain file. defined: the tables the program
    // defines, looked for also when their schema record is lost.
    PageSalvage(const std::string &file, std::optional<EncKeyTable> keys,
                const std::vector<DefinedTable> &defined = {});

    // False when the file cannot be opened or holds no page.
    bool opened() const { return m_pages > 0; }
    // Every table of the schema records found (sqlite_sequence among them), by name.
    const std::vector<SalvagedTable> &tables() const { return m_tables; }
    const SalvagedTable *table(const std::string &name) const;
    // The leaf pages no tree reaches (only looked for when a table is incomplete).
    const std::vector<OrphanLeaf> &orphanLeaves() const { return m_orphans; }
    // The indexes of the incomplete tables whose schema records were found, with the entries
    // their trees still give (only read when a table is incomplete).
    const std::vector<SalvagedIndex> &indexes() const { return m_indexes; }

private:
    bool readPage(uint32_t number, std::vector<unsigned char> &bytes) const;
    void findSchema();
    void addSchemaRecord(const Row &record);
    void readTable(SalvagedTable &table);
    // The rows of the cells of a leaf page of a table.
    void readLeaf(const std::vector<unsigned char> &page, size_t header, SalvagedTable &table) const;
    struct TreeWalk
    {
        std::vector<uint32_t> leaves;
        int leafDepth = 0;
        std::vector<int> brokenDepths;  // of the pages that do not read as pages of the tree
        std::vector<bool> seen;
    };
    void collectLeaves(uint32_t page, int depth, TreeWalk &walk);
    void readIndex(uint32_t page, int depth, std::vector<bool> &seen, SalvagedIndex &index) const;
    // The payload of an index cell that lies whole on its page; false for one that overflows.
    bool readIndexCell(const std::vector<unsigned char> &page, size_t offset, std::string &payload) const;
    void markFreePages();
    void findOrphans();
    bool readCell(const std::vector<unsigned char> &page, size_t offset, int64_t &rowId, std::string &payload) const;

    std::string m_file;
    std::optional<EncKeyTable> m_keys;
    int m_fd = -1;
    uint32_t m_pageSize = 4096;
    uint32_t m_usable = 4096;
    uint32_t m_pages = 0;
    uint32_t m_freeListStart = 0;
    std::vector<SalvagedTable> m_tables;
    std::vector<OrphanLeaf> m_orphans;
    std::vector<SalvagedIndex> m_indexes;
    // Pages reached from a root, on the list of free pages, or holding schema records.
    std::vector<bool> m_accounted;

public:
    ~PageSalvage();
    PageSalvage(const PageSalvage &) = delete;
    PageSalvage &operator=(const PageSalvage &) = delete;
};

// The values of a record (SQLite's record format): none when it does not decode whole.
std::optional<Row> decodeRecord(const std::string &payload);
