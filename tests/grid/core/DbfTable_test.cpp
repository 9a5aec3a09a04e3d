// The read-only table reader: DBF records and fields, FPT memos and the key order of a
// CDX tag, checked against a sort of the records and against an independent reader;
// deleted records hidden; damaged files refused with an error.
#include "TableFixture.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "grid/core/CdxIndex.h"
#include "grid/core/DbfFile.h"
#include "grid/core/DbfTable.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cstring>

namespace {

// The records of the table sorted by the raw bytes of a field, then by record number.
std::vector<uint32_t> bruteForceOrder(const std::string &dbf, const std::string &field, bool skipDeleted)
{
    // Finds the field's 1-based position by name, leaving 0 if the name is absent. It pairs each
    // record's field text with its record number; sorting the pairs orders equal texts by record
    // number.
    DbfFile file(dbf);
    int position = 0;
    for (size_t i = 0; i < file.Structure().size(); ++i) {
        if (file.Structure()[i].name == field)
            position = int(i) + 1;
    }
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (long r = 1; r <= file.RecordCount(); ++r) {
        file.ReadRecord(r);
        if (!(skipDeleted && file.Deleted()))
            keys.push_back({file.Field(position).text(), uint32_t(r)});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t> order;
    for (const auto &key : keys)
        order.push_back(key.second);
    return order;
}

// Walks the table in key order from key 1 until Skip fails, collecting record numbers.
std::vector<uint32_t> aliasOrder(DbfTable &table)
{
    std::vector<uint32_t> order;
    for (bool more = table.GoToKey(1); more; more = table.Skip(1))
        order.push_back(uint32_t(table.RecNo()));
    return order;
}

// For each tag, the index's full key order must match both the fixture's own reader and a sort
// that includes deleted records. The table's walk must match the sort without them.
TEST(DbfTable, KeyOrderMatchesASortAndTheIndependentReader)
{
    const TableFixture fixture(1000, 11, 7);
    for (const std::string tag : {"NOMBRE", "CIUDAD"}) {
        SCOPED_TRACE(tag);
        CdxIndex index(fixture.cdx);
        EXPECT_EQ(index.Tags(), (std::vector<std::string>{"CIUDAD", "NOMBRE"}));
        const std::vector<uint32_t> everyKey = index.Order(tag, 1000);
        EXPECT_EQ(everyKey, fixture.independentOrder(tag));
        EXPECT_EQ(everyKey, bruteForceOrder(fixture.dbf, tag, false));

        DbfTable table(fixture.dbf, fixture.fpt, fixture.cdx, tag);
        EXPECT_EQ(aliasOrder(table), bruteForceOrder(fixture.dbf, tag, true));
    }
}

TEST(DbfTable, DescendingTagIsReadBackwards)
{
    const TableFixture fixture(120, 13, 0);
    std::string cdx = fileBytes(fixture.cdx);
    const size_t header = size_t(fixture.layout["CIUDAD"].toObject()["header"].toInt());
    // Setting this byte of the tag header to 1 makes the reader walk the tag backwards, so the
    // expected order is the sort reversed.
    cdx[header + 502] = 1;
    writeBytes(fixture.cdx, cdx);
    std::vector<uint32_t> expected = bruteForceOrder(fixture.dbf, "CIUDAD", false);
    std::reverse(expected.begin(), expected.end());
    DbfTable table(fixture.dbf, fixture.fpt, fixture.cdx, "CIUDAD");
    EXPECT_EQ(aliasOrder(table), expected);
}

// Every seventh record is deleted here, so 300 - 42 = 258 keys remain, both in tag order and in
// natural order without an index.
TEST(DbfTable, DeletedRecordsAreHidden)
{
    const TableFixture fixture(300, 3, 7);
    DbfTable table(fixture.dbf, fixture.fpt, fixture.cdx, "nombre");
    EXPECT_EQ(table.KeyCount(), 300 - 300 / 7);
    for (bool more = table.GoToKey(1); more; more = table.Skip(1))
        EXPECT_NE(table.RecNo() % 7, 0) << "record " << table.RecNo();
    DbfTable natural(fixture.dbf, fixture.fpt);
    EXPECT_EQ(natural.KeyCount(), 300 - 300 / 7);
}

TEST(DbfTable, FieldsAndMemos)
{
    const TableFixture fixture(30, 5, 0);
    DbfTable table(fixture.dbf, fixture.fpt);
    ASSERT_EQ(table.Structure().size(), 6u);
    EXPECT_EQ(table.Structure()[5].type, 'M');
    // Per record: codigo equals the record number, NOMBRE is padded to 20 characters, ACTIVO is
    // true on even records, and NOTAS is empty on every third record and otherwise starts "Nota n:
    // ".
    for (long key = 1; key <= table.KeyCount(); ++key) {
        ASSERT_TRUE(table.GoToKey(key));
        const long record = table.RecNo();
        EXPECT_EQ(table.FieldGet("codigo").number(), double(record));
        EXPECT_EQ(table.FieldGet("NOMBRE").text().size(), 20u);
        EXPECT_EQ(table.FieldGet("ACTIVO").logical(), record % 2 == 0);
        EXPECT_TRUE(table.FieldGet("ALTA").isDate());
        EXPECT_FALSE(table.FieldGet("ALTA").date().isEmpty());
        const std::string notes = table.FieldGet("NOTAS").text();
        if (record % 3 == 0)
            EXPECT_EQ(notes, "");
        else
            EXPECT_EQ(notes.rfind("Nota " + std::to_string(record) + ": ", 0), 0u) << notes;
        EXPECT_TRUE(table.FieldGet("NO_EXISTE").isNil());
    }
    // Past the last key, GoToKey fails and fields read as nil.
    EXPECT_FALSE(table.GoToKey(31));
    EXPECT_TRUE(table.FieldGet("CODIGO").isNil());
}

// Each case damages one file of a good table; opening or reading it must raise the
// file's error, never read outside the file.
TEST(DbfTable, DamagedFilesAreRefusedWithAnError)
{
    const TableFixture fixture(400, 9, 0);
    const std::string cdx = fileBytes(fixture.cdx);
    const std::string dbf = fileBytes(fixture.dbf);
    const QJsonObject nombre = fixture.layout["NOMBRE"].toObject();
    const uint32_t firstLeaf = uint32_t(nombre["leaves"].toArray().first().toInt());
    const uint32_t lastLeaf = uint32_t(nombre["leaves"].toArray().last().toInt());
    const uint32_t root = uint32_t(nombre["root"].toInt());
    const uint32_t header = uint32_t(nombre["header"].toInt());
    ASSERT_NE(firstLeaf, lastLeaf);
    // Both helpers take the bytes by value and return the patched copy, so the good cdx and dbf
    // stay untouched for the next case. put32 writes big- or little-endian; put16 writes
    // little-endian.
    auto put32 = [](std::string bytes, size_t at, uint32_t value, bool big) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(big ? value >> (24 - 8 * i) : value >> (8 * i));
        return bytes;
    };
    auto put16 = [](std::string bytes, size_t at, uint16_t value) {
        bytes[at] = char(value);
        bytes[at + 1] = char(value >> 8);
        return bytes;
    };
    struct Case { const char *name; std::string cdx; std::string dbf; };
    const Case cases[] = {
        {"index cut in the middle", cdx.substr(0, cdx.size() / 2), dbf},
        {"index cut inside the directory", cdx.substr(0, 700), dbf},
        {"last leaf links back to the first", put32(cdx, lastLeaf + 8, firstLeaf, false), dbf},
        {"leaf links to itself", put32(cdx, firstLeaf + 8, firstLeaf, false), dbf},
        {"inner node points to itself", put32(cdx, root + 12 + 20 + 4, root, true), dbf},
        {"root points outside the file", put32(cdx, header, 0x7FFFFE00, false), dbf},
        {"root not on a node boundary", put32(cdx, header, root + 3, false), dbf},
        {"key length beyond the limit", put16(cdx, header + 12, 500), dbf},
        {"key length zero", put16(cdx, header + 12, 0), dbf},
        {"leaf claims more keys than fit", put16(cdx, firstLeaf + 2, 400), dbf},
        {"inner node claims more keys than fit", put16(cdx, root + 2, 60), dbf},
        {"more keys than records", cdx, put32(dbf, 4, 100, false)},
        {"record number beyond the table", put32(cdx, firstLeaf + 24, 0xFFFFFF, false), dbf},
        {"table cut short", cdx, dbf.substr(0, dbf.size() - 500)},
        {"header length beyond the file", cdx, put16(dbf, 8, 0xFFFF)},
        {"table without fields", cdx, put16(dbf, 8, 33).replace(32, 1, "\x0D")},
    };
    // Both files are rewritten for every case, so each case damages only one file. Reading every
    // key with its memo reaches any damage in the leaves; getting to the end counts as a failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(fixture.cdx, c.cdx);
        writeBytes(fixture.dbf, c.dbf);
        try {
            DbfTable table(fixture.dbf, fixture.fpt, fixture.cdx, "NOMBRE");
            for (bool more = table.GoToKey(1); more; more = table.Skip(1))
                table.FieldGet("NOTAS");
            ADD_FAILURE() << "no error";
        } catch (const ErrorObject &error) {
            EXPECT_EQ(error.subsystem, "DBF");
            EXPECT_NE(error.description.find("dañado"_ansi), std::string::npos) << error.description;
        }
    }
}

// The memo file is cut to 600 bytes, so record 5's memo falls outside it. Only that memo read
// throws, a plain field still reads, and a missing memo file fails on opening.
TEST(DbfTable, MemoBlockOutsideTheMemoFileIsAnError)
{
    const TableFixture fixture(5, 2, 0);
    const std::string fpt = fileBytes(fixture.fpt);
    writeBytes(fixture.fpt, fpt.substr(0, 600));
    DbfTable table(fixture.dbf, fixture.fpt);
    table.GoToKey(5);
    EXPECT_THROW(table.FieldGet("NOTAS"), ErrorObject);
    EXPECT_NO_THROW(table.FieldGet("NOMBRE"));
    EXPECT_THROW(DbfTable(fixture.dbf, fixture.folder.file("falta.fpt")), ErrorObject);
}

}  // namespace
