/*
 * Reads table rows straight from the pages of a possibly damaged SQLite file, decrypting each page
 * with a key stream when keys are given, without using the SQLite engine. The constructor reads
 * the header for the page size and usable bytes, then scans every table leaf for schema records
 * (findSchema). It then walks each table's b-tree from its root (readTable through collectLeaves
 * and readLeaf, which use readCell and decodeRecord). Defined tables that the schema no longer
 * names, and tables whose trees break above the leaves, are marked incomplete. Only then are
 * free-list pages marked, unplaced table leaves gathered as orphans, and the indexes of incomplete
 * tables read. m_accounted, indexed by page number, is shared by these steps so that a page placed
 * in a tree, the schema or the free list is never taken for an orphan.
 */
#include "data/PageSalvage.h"

#include "common/PathProcs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file header fills the first 100 bytes of page 1, so that page's b-tree header starts after
// it.
constexpr size_t headerSize = 100;
// The b-tree page type bytes of the SQLite file format.
constexpr unsigned char interiorTable = 5, leafTable = 13, interiorIndex = 2, leafIndex = 10;
// Deeper than any b-tree of a real file: a loop of damaged pointers ends here.
constexpr int deepestTree = 24;

uint16_t be16(const unsigned char *p)
{
    // Integers in the file format are big-endian.
    return uint16_t(uint16_t(p[0]) << 8 | p[1]);
}

uint32_t be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The variable-length integer at p: its length (0 when it runs past end) and value.
size_t varint(const unsigned char *p, const unsigned char *end, uint64_t &value)
{
    // Up to eight bytes give seven bits each and a ninth gives all eight, as the file format
    // defines; example: 0x81 0x00 reads as 128 in 2 bytes.
    value = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        if (i == 8) {
            value = (value << 8) | p[i];
            return 9;
        }
        value = (value << 7) | (p[i] & 0x7F);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// Bytes of a value of the serial type in the record's body; none for the reserved types.
std::optional<size_t> serialLength(uint64_t type)
{
    // Types 0 to 9 have fixed sizes (NULL, integers of 1, 2, 3, 4, 6 and 8 bytes, a float, and the
    // constants 0 and 1), while 10 and 11 are reserved. From 12 on, each value is (type-12)/2
    // bytes; type 19, for example, is 3 bytes of text.
    static const size_t fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10)
        return fixed[type];
    if (type < 12)
        return std::nullopt;
    return size_t((type - 12) / 2);
}

int64_t signedInteger(const unsigned char *p, size_t length)
{
    // Starts as all ones when the top bit is set, so the shifts leave a sign-extended value; the
    // one byte 0xFF gives -1.
    uint64_t value = (p[0] & 0x80) ? ~uint64_t(0) : 0;
    for (size_t i = 0; i < length; ++i)
        value = (value << 8) | p[i];
    return int64_t(value);
}

bool startsWithCaseless(const std::string &text, const char *start)
{
    // Only `text` is upper-cased, so `start` must be given in capitals.
    const size_t n = std::strlen(start);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != start[i])
            return false;
    return true;
}

// A record of the schema table, of whatever kind.
bool isSchemaRecord(const Row &record)
{
    // The schema table's rows have five columns: type, name, table name, root page and SQL.
    if (record.size() != 5 || !record[0].isText() || !record[1].isText() || !record[2].isText())
        return false;
    const std::string &type = record[0].text();
    return type == "table" || type == "index" || type == "view" || type == "trigger";
}

bool sameNameCaseless(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<Row> decodeRecord(const std::string &payload)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(payload.data());
    const unsigned char *end = begin + payload.size();
    uint64_t headerBytes = 0;
    const size_t first = varint(begin, end, headerBytes);
    // The header length must cover its own varint and fit inside the payload.
    if (first == 0 || headerBytes < first || headerBytes > payload.size())
        return std::nullopt;
    const unsigned char *headerEnd = begin + headerBytes;
    std::vector<uint64_t> types;
    for (const unsigned char *p = begin + first; p < headerEnd;) {
        uint64_t type = 0;
        const size_t length = varint(p, headerEnd, type);
        if (length == 0)
            return std::nullopt;
        types.push_back(type);
        p += length;
    }
    Row row;
    const unsigned char *body = headerEnd;
    for (const uint64_t type : types) {
        const std::optional<size_t> length = serialLength(type);
        if (!length || size_t(end - body) < *length)
            return std::nullopt;
        if (type == 0) {
            row.emplace_back();
        } else if (type <= 6) {
            row.emplace_back(double(signedInteger(body, *length)));
        } else if (type == 7) {
            // An 8-byte big-endian IEEE double, rebuilt from its bits.
            uint64_t bits = 0;
            for (size_t i = 0; i < 8; ++i)
                bits = (bits << 8) | body[i];
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            row.emplace_back(number);
        } else if (type == 8 || type == 9) {
            // Types 8 and 9 store no bytes and stand for 0 and 1.
            row.emplace_back(double(type - 8));
        } else {
            // Text and blob values both become a std::string of the stored bytes.
            row.emplace_back(std::string(reinterpret_cast<const char *>(body), *length));
        }
        body += *length;
    }
    // A record fills its cell exactly: anything else is not one.
    if (body != end)
        return std::nullopt;
    return row;
}

PageSalvage::PageSalvage(const std::string &file, std::optional<EncKeyTable> keys,
                         const std::vector<DefinedTable> &defined)
    : m_file(file), m_keys(std::move(keys))
{
    // Any failure to open, stat or find a regular file returns with nothing read.
    m_fd = ::open(systemFileName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    unsigned char header[headerSize] = {};
    if (::pread(m_fd, header, headerSize, 0) != ssize_t(headerSize))
        return;
    // The header is decrypted from file offset 0, like the pages readPage decrypts.
    if (m_keys)
        EncApplyKeyStream(*m_keys, header, headerSize, 0);
    // The header's page size when it is a plausible one, else the engine's default.
    const uint32_t stated = be16(header + 16) == 1 ? 65536u : be16(header + 16);
    // A power of two from 512 to 65536; for example 4096 & 4095 is 0.
    const bool plausible = stated >= 512 && stated <= 65536 && (stated & (stated - 1)) == 0;
    m_pageSize = plausible ? stated : 4096;
    // A sound header holds the fixed bytes 64, 32 and 32 at offsets 21 to 23, and only then is
    // byte 20, the reserved bytes per page, trusted.
    const bool headerSound = plausible && header[21] == 64 && header[22] == 32 && header[23] == 32;
    m_usable = m_pageSize - (headerSound ? header[20] : 0);
    // A trailing partial page is not counted.
    m_pages = uint32_t(std::min<uint64_t>(uint64_t(info.st_size) / m_pageSize, UINT32_MAX));
    if (m_pages == 0)
        return;
    // One entry more than the page count, so 1-based page numbers index it directly.
    m_accounted.assign(size_t(m_pages) + 1, false);
    findSchema();
    // Tables the caller defines but the schema no longer names are listed as incomplete, with the
    // caller's CREATE statement.
    for (const DefinedTable &definition : defined) {
        if (table(definition.name))
            continue;
        SalvagedTable lost;
        lost.name = definition.name;
        lost.createSql = definition.createSql;
        lost.complete = false;
        m_tables.push_back(std::move(lost));
    }
    for (SalvagedTable &table : m_tables)
        readTable(table);
    // The costlier recovery runs only when some table is incomplete; otherwise the indexes
    // gathered from the schema are dropped unread.
    if (std::any_of(m_tables.begin(), m_tables.end(), [](const SalvagedTable &t) { return !t.complete; })) {
        // The first free-list trunk page is stored at header offset 32.
        if (headerSound)
            m_freeListStart = be32(header + 32);
        markFreePages();
        findOrphans();
        // Only indexes over incomplete tables are kept and read.
        std::erase_if(m_indexes, [&](const SalvagedIndex &index) {
            const SalvagedTable *indexed = table(index.table);
            return !indexed || indexed->complete;
        });
        for (SalvagedIndex &index : m_indexes) {
            // A fresh seen set for each index, so that one index's pages never stop another's
            // walk.
            std::vector<bool> seen(size_t(m_pages) + 1, false);
            readIndex(index.rootPage, 0, seen, index);
        }
    } else {
        m_indexes.clear();
    }
}

bool PageSalvage::readIndexCell(const std::vector<unsigned char> &page, size_t offset, std::string &payload) const
{
    if (offset >= m_usable)
        return false;
    const unsigned char *p = page.data() + offset;
    const unsigned char *end = page.data() + m_usable;
    uint64_t size = 0;
    const size_t length = varint(p, end, size);
    // The most an index cell keeps on its page (the engine's rule for index pages).
    const uint64_t most = (uint64_t(m_usable) - 12) * 64 / 255 - 23;
    if (length == 0 || size == 0 || size > most || uint64_t(end - p - length) < size)
        return false;
    payload.assign(reinterpret_cast<const char *>(p + length), size_t(size));
    return true;
}

void PageSalvage::readIndex(uint32_t number, int depth, std::vector<bool> &seen, SalvagedIndex &index) const
{
    // Page 1 is never an index page; seen and the depth limit end loops of damaged pointers.
    if (number <= 1 || number > m_pages || seen[number] || depth > deepestTree)
        return;
    seen[number] = true;
    std::vector<unsigned char> page;
    if (!readPage(number, page) || (page[0] != leafIndex && page[0] != interiorIndex))
        return;
    const bool interior = page[0] == interiorIndex;
    // Interior index pages have a 12-byte header whose right-most child is at offset 8; leaves
    // have an 8-byte header.
    const size_t pointers = interior ? 12 : 8;
    const size_t cells = be16(page.data() + 3);
    std::string payload;
    // Interior cells hold entries too, each after the page of the entries below it.
    for (size_t i = 0; i < cells && pointers + 2 * i + 2 <= m_usable; ++i) {
        const size_t offset = be16(page.data() + pointers + 2 * i);
        // Offsets pointing into the header or the pointer array are skipped.
        if (offset < pointers + 2 * cells || offset + (interior ? 4 : 0) >= m_usable)
            continue;
        if (interior)
            readIndex(be32(page.data() + offset), depth + 1, seen, index);
        if (!readIndexCell(page, offset + (interior ? 4 : 0), payload))
            continue;
        std::optional<Row> entry = decodeRecord(payload);
        // The last column of an index entry is its table row's rowid, and the entry is stored
        // under that rowid.
        if (!entry || entry->size() < 2 || !entry->back().isNumber())
            continue;
        const int64_t rowId = int64_t(entry->back().number());
        entry->pop_back();
        index.keys.emplace(rowId, std::move(*entry));
    }
    // The right-most child holds the entries above every cell's entry, so it is read last.
    if (interior)
        readIndex(be32(page.data() + 8), depth + 1, seen, index);
}

void PageSalvage::markFreePages()
{
    // Trunk pages: the next trunk, a count, then the free leaf pages. A damaged list ends
    // the walk; its pages are then taken for orphans, and their rows only where the
    // caller places them.
    std::vector<unsigned char> trunk;
    std::vector<bool> seen(size_t(m_pages) + 1, false);
    // Page number 0 ends the list, and seen ends a cycle.
    for (uint32_t number = m_freeListStart; number != 0 && number <= m_pages && !seen[number];) {
        seen[number] = true;
        if (!readPage(number, trunk))
            return;
        m_accounted[number] = true;
        const uint32_t count = be32(trunk.data() + 4);
        // The count is bounded by the usable bytes, so a damaged count reads no further than the
        // page.
        for (uint32_t i = 0; i < count && 8 + 4 * size_t(i) + 4 <= m_usable; ++i) {
            const uint32_t leaf = be32(trunk.data() + 8 + 4 * size_t(i));
            if (leaf != 0 && leaf <= m_pages)
                m_accounted[leaf] = true;
        }
        // The first four bytes of a trunk give the next trunk.
        number = be32(trunk.data());
    }
}

void PageSalvage::findOrphans()
{
    std::vector<unsigned char> page;
    // Page 1 is skipped because it holds the schema; only table leaves can hold orphan rows.
    for (uint32_t number = 2; number <= m_pages; ++number) {
        if (m_accounted[number] || !readPage(number, page) || page[0] != leafTable)
            continue;
        SalvagedTable records;
        readLeaf(page, 0, records);
        if (records.rows.empty())
            continue;
        m_orphans.push_back({number, std::move(records.rowIds), std::move(records.rows)});
    }
}

PageSalvage::~PageSalvage()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

const SalvagedTable *PageSalvage::table(const std::string &name) const
{
    for (const SalvagedTable &table : m_tables)
        if (sameNameCaseless(table.name, name))
            return &table;
    return nullptr;
}

bool PageSalvage::readPage(uint32_t number, std::vector<unsigned char> &bytes) const
{
    if (number == 0 || number > m_pages)
        return false;
    bytes.resize(m_pageSize);
    // Page numbers start at 1, so page n starts at (n-1) times the page size.
    const off_t offset = off_t(number - 1) * m_pageSize;
    size_t done = 0;
    while (done < m_pageSize) {
        const ssize_t got = ::pread(m_fd, bytes.data() + done, m_pageSize - done, offset + off_t(done));
        // Interrupted reads are retried and short reads continued; a read of 0 bytes (end of file)
        // fails the page.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    // The key stream is positioned at the page's file offset, so each page decrypts on its own.
    if (m_keys)
        EncApplyKeyStream(*m_keys, bytes.data(), bytes.size(), uint64_t(offset));
    return true;
}

bool PageSalvage::readCell(const std::vector<unsigned char> &page, size_t offset, int64_t &rowId,
                           std::string &payload) const
{
    if (offset >= m_usable)
        return false;
    const unsigned char *p = page.data() + offset;
    const unsigned char *end = page.data() + m_usable;
    uint64_t size = 0, id = 0;
    size_t length = varint(p, end, size);
    // A size of 0, or one over 1 GiB, is not a plausible cell.
    if (length == 0 || size == 0 || size > (uint64_t(1) << 30))
        return false;
    p += length;
    length = varint(p, end, id);
    if (length == 0)
        return false;
    p += length;
    rowId = int64_t(id);
    // How much of the record stays on the leaf page (the engine's rule for table leaves).
    const uint64_t usable = m_usable, most = usable - 35, least = (usable - 12) * 32 / 255 - 23;
    uint64_t local = size;
    if (size > most) {
        const uint64_t k = least + (size - least) % (usable - 4);
        local = k <= most ? k : least;
    }
    if (uint64_t(end - p) < local)
        return false;
    payload.assign(reinterpret_cast<const char *>(p), size_t(local));
    if (local == size)
        return true;
    // The first overflow page's number follows the bytes kept on the page.
    if (uint64_t(end - p) < local + 4)
        return false;
    uint32_t next = be32(p + local);
    std::vector<unsigned char> overflow;
    // Each overflow page starts with the next page's number and holds usable-4 bytes. More hops
    // than there are pages means a loop, which fails the cell.
    for (uint32_t hops = 0; payload.size() < size; ++hops) {
        if (hops > m_pages || !readPage(next, overflow))
            return false;
        const size_t chunk = size_t(std::min<uint64_t>(size - payload.size(), usable - 4));
        payload.append(reinterpret_cast<const char *>(overflow.data() + 4), chunk);
        next = be32(overflow.data());
    }
    return true;
}

void PageSalvage::addSchemaRecord(const Row &record)
{
    // An index record is kept when its root page lies after page 1 and within the file; the first
    // record of a name wins.
    if (record.size() == 5 && record[0].isText() && record[0].text() == "index" && record[1].isText() &&
        record[2].isText() && record[3].isNumber() && record[3].number() > 1 && record[3].number() <= double(m_pages)) {
        const bool known = std::any_of(m_indexes.begin(), m_indexes.end(),
                                       [&](const SalvagedIndex &index) { return index.name == record[1].text(); });
        if (!known)
            m_indexes.push_back({record[1].text(), record[2].text(), uint32_t(record[3].number()), {}});
        return;
    }
    // Table records need a name, a root page in range and SQL starting with CREATE TABLE, which
    // leaves out views, triggers and virtual tables.
    if (record.size() != 5 || !record[0].isText() || record[0].text() != "table" || !record[1].isText() ||
        record[1].text().empty() || !record[3].isNumber() || record[3].number() < 1 ||
        record[3].number() > double(m_pages) || !record[4].isText() ||
        !startsWithCaseless(record[4].text(), "CREATE TABLE"))
        return;
    // The first record of a name wins, so copies on other pages add nothing.
    if (table(record[1].text()))
        return;
    SalvagedTable table;
    table.name = record[1].text();
    table.createSql = record[4].text();
    table.rootPage = uint32_t(record[3].number());
    m_tables.push_back(std::move(table));
}

void PageSalvage::findSchema()
{
    // The schema's leaves other than the first page: every leaf page of a table is read for
    // schema records, which no other table's rows resemble.
    std::vector<unsigned char> page;
    for (uint32_t number = 2; number <= m_pages; ++number) {
        if (!readPage(number, page) || page[0] != leafTable)
            continue;
        SalvagedTable records;
        readLeaf(page, 0, records);
        for (const Row &record : records.rows) {
            // A page holding schema records counts as placed, so it is never taken for an orphan.
            if (isSchemaRecord(record))
                m_accounted[number] = true;
            addSchemaRecord(record);
        }
    }
    // The first page's records are looked for at every place a cell can start, so that
    // damage to its header or its cell pointers leaves the records that still read.
    if (!readPage(1, page))
        return;
    std::string payload;
    int64_t rowId = 0;
    // Any false match found this way must still pass addSchemaRecord's checks before it is taken.
    for (size_t offset = headerSize; offset < m_usable; ++offset)
        if (readCell(page, offset, rowId, payload))
            if (const std::optional<Row> record = decodeRecord(payload))
                addSchemaRecord(*record);
}

void PageSalvage::readLeaf(const std::vector<unsigned char> &page, size_t header, SalvagedTable &table) const
{
    // A leaf's 8-byte header holds its cell count at offset 3, and the cell pointers follow it.
    const size_t cells = be16(page.data() + header + 3);
    const size_t pointers = header + 8;
    std::string payload;
    for (size_t i = 0; i < cells && pointers + 2 * i + 2 <= m_usable; ++i) {
        const size_t offset = be16(page.data() + pointers + 2 * i);
        int64_t rowId = 0;
        // Cells that point into the header or fail to read are skipped, and a record that does not
        // decode adds nothing, so rowIds and rows stay paired.
        if (offset < pointers + 2 * cells || !readCell(page, offset, rowId, payload))
            continue;
        if (std::optional<Row> record = decodeRecord(payload)) {
            table.rowIds.push_back(rowId);
            table.rows.push_back(std::move(*record));
        }
    }
}

void PageSalvage::collectLeaves(uint32_t number, int depth, TreeWalk &walk)
{
    // Each dead end records its depth, so that readTable can tell a lost leaf from a lost interior
    // page.
    if (number == 0 || number > m_pages || walk.seen[number] || depth > deepestTree) {
        walk.brokenDepths.push_back(depth);
        return;
    }
    walk.seen[number] = true;
    std::vector<unsigned char> page;
    // On page 1 the b-tree header follows the file header.
    const size_t header = number == 1 ? headerSize : 0;
    if (!readPage(number, page) || (page[header] != leafTable && page[header] != interiorTable)) {
        walk.brokenDepths.push_back(depth);
        return;
    }
    m_accounted[number] = true;
    if (page[header] == leafTable) {
        walk.leaves.push_back(number);
        // Every leaf of a sound tree lies at the same depth, so the last one seen gives it.
        walk.leafDepth = depth;
        return;
    }
    const size_t cells = be16(page.data() + header + 3);
    const size_t pointers = header + 12;
    for (size_t i = 0; i < cells; ++i) {
        // A pointer past the usable bytes reads as offset 0 and counts as a break at the child's
        // depth.
        const size_t offset = pointers + 2 * i + 2 <= m_usable ? be16(page.data() + pointers + 2 * i) : 0;
        if (offset >= pointers + 2 * cells && offset + 4 <= m_usable)
            collectLeaves(be32(page.data() + offset), depth + 1, walk);
        else
            walk.brokenDepths.push_back(depth + 1);
    }
    // The right-most child pointer sits at offset 8 of the interior header.
    collectLeaves(be32(page.data() + header + 8), depth + 1, walk);
}

void PageSalvage::readTable(SalvagedTable &table)
{
    TreeWalk walk;
    walk.seen.assign(size_t(m_pages) + 1, false);
    collectLeaves(table.rootPage, 0, walk);
    // All the leaves of a b-tree lie at one depth: a page that does not read above it was an
    // interior page (or the root), and the leaves below it are reached by no tree any more.
    // One at the leaves' depth was a leaf, whose rows are gone with it.
    if (walk.leaves.empty() || std::any_of(walk.brokenDepths.begin(), walk.brokenDepths.end(),
                                           [&](int depth) { return depth < walk.leafDepth; }))
        table.complete = false;
    std::vector<unsigned char> page;
    // Leaves are read in walk order, and their rows are appended to whatever the table already
    // holds.
    for (const uint32_t leaf : walk.leaves)
        if (readPage(leaf, page))
            readLeaf(page, leaf == 1 ? headerSize : 0, table);
}
