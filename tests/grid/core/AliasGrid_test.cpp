// The grid over a table alias: only the lines on screen are held, and scrolling reads
// only the records that come into view.
#include "TableFixture.h"
#include "TestGrid.h"
#include "grid/core/DbfTable.h"
#include "grid/core/WorkAreas.h"

#include <gtest/gtest.h>

namespace {

class AliasGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = std::make_shared<DbfTable>(fixture.dbf, fixture.fpt, fixture.cdx, "NOMBRE");
        WorkAreas::Use("Clientes", table);
    }
    void TearDown() override { WorkAreas::CloseAll(); }

    TableFixture fixture{1000, 4, 0};
    std::shared_ptr<DbfTable> table;
};

TEST_F(AliasGrid, ScrollingReadsOnlyTheNewLines)
{
    TestGrid grid(400, 20 * 18);
    grid.SetDbf();  // the current work area
    EXPECT_EQ(grid.cAlias, "Clientes");
    ASSERT_EQ(grid.nColumns, 6);
    EXPECT_EQ(grid.aColumns[1]->nWidth, 8 * 20);  // NOMBRE C(20)
    EXPECT_EQ(grid.aColumns[5]->nWidth, 8 * 40);  // a memo counts as 40
    EXPECT_EQ(grid.nRowCount, 20);
    EXPECT_EQ(grid.nLen, 1000);
    EXPECT_EQ(grid.aData->size(), 21u);

    // Line 1 is the first key: its NOMBRE is the smallest, blanks trimmed.
    table->GoToKey(1);
    const std::string first = table->FieldGet("NOMBRE").text();
    EXPECT_EQ((*grid.aData)[0].at(1).text() + std::string(20 - (*grid.aData)[0].at(1).text().size(), ' '), first);

    long reads = table->RecordReads();
    grid.VScroll(ScrollCode::LineDown);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2));
    EXPECT_EQ(table->RecordReads() - reads, 1);
    EXPECT_EQ(grid.aData->size(), 21u);

    reads = table->RecordReads();
    grid.VScroll(ScrollCode::LineUp);
    EXPECT_EQ(table->RecordReads() - reads, 1);

    reads = table->RecordReads();
    grid.GoBottom();
    EXPECT_EQ(grid.nFirstRow, ViewPos(981));
    EXPECT_EQ(table->RecordReads() - reads, 20);
    EXPECT_EQ(grid.aData->size(), 20u);
    EXPECT_EQ(table->KeyPosition(), 1000);  // the table follows the current row

    // Every line holds the display text of its key position.
    for (long line = 0; line < 20; ++line) {
        table->GoToKey(981 + line);
        EXPECT_EQ((*grid.aData)[size_t(line)].at(0).text(), std::to_string(table->RecNo()));
    }
}

TEST_F(AliasGrid, ColumnsFromAListOfFields)
{
    TestGrid grid;
    grid.SetDbf("CLIENTES", Value(List{Value("ciudad"), Value("no_existe"), Value("Codigo")}));
    ASSERT_EQ(grid.nColumns, 2);
    EXPECT_EQ(grid.aColumns[0]->cField.text(), "CIUDAD");
    EXPECT_EQ(grid.aColumns[1]->cTitle.text(), "CODIGO");
    grid.GoTo(DataIndex(10));
    EXPECT_EQ(table->KeyPosition(), 10);
}

TEST(AliasGridWithoutTable, NoAliasLeavesTheGridAsItWas)
{
    WorkAreas::CloseAll();
    TestGrid grid;
    grid.SetDbf();
    EXPECT_TRUE(grid.cAlias.empty());
    EXPECT_EQ(grid.nColumns, 0);
}

}  // namespace
