// Damaged copies of a good table, memo file and index: bytes overwritten at random,
// header fields set to extreme values, files cut short. Opening and reading every
// record must end normally or with the file's error, never crash or hang.
#include "TableFixture.h"
#include "common/ErrorObject.h"
#include "grid/core/DbfTable.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string damaged(const std::string &good, std::mt19937 &random)
{
    std::string bytes = good;
    switch (random() % 4) {
    case 0:  // cut short
        return bytes.substr(0, random() % (bytes.size() + 1));
    case 1:  // a few bytes anywhere
        for (int i = 0, n = 1 + int(random() % 8); i < n; ++i)
            bytes[random() % bytes.size()] = char(random());
        return bytes;
    case 2: {  // an extreme 16- or 32-bit value somewhere in the first 2 KB
        static const uint32_t extremes[] = {0, 1, 0x7F, 0xFF, 0x1FF, 0x200, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
        const size_t at = random() % std::min<size_t>(bytes.size() - 4, 2048);
        const uint32_t value = extremes[random() % std::size(extremes)];
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(value >> (8 * i));
        return bytes;
    }
    default:  // a whole node's worth of noise
    {
        const size_t at = (random() % (bytes.size() / 512 + 1)) * 512;
        for (size_t i = at; i < std::min(bytes.size(), at + 512); ++i)
            bytes[i] = char(random());
        return bytes;
    }
    }
}

TEST(TableFuzz, DamagedCopiesNeverCrash)
{
    const TableFixture fixture(150, 21, 5);
    const std::string files[] = {fixture.dbf, fixture.fpt, fixture.cdx};
    const std::string good[] = {fileBytes(fixture.dbf), fileBytes(fixture.fpt), fileBytes(fixture.cdx)};
    std::mt19937 random(20261214);
    int refused = 0, read = 0;
    for (int round = 0; round < 1500; ++round) {
        const size_t victim = size_t(round % 3);
        writeBytes(files[victim], damaged(good[victim], random));
        try {
            DbfTable table(fixture.dbf, fixture.fpt, fixture.cdx, round % 2 ? "NOMBRE" : "CIUDAD");
            for (bool more = table.GoToKey(1); more; more = table.Skip(1)) {
                for (const FieldInfo &field : table.Structure())
                    table.FieldGet(field.name);
            }
            ++read;
        } catch (const ErrorObject &error) {
            EXPECT_EQ(error.subsystem, "DBF");
            ++refused;
        }
        writeBytes(files[victim], good[victim]);
    }
    EXPECT_GT(refused, 300);
    EXPECT_GT(read, 100);
}

}  // namespace
