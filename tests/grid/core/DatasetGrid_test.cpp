// The grid over a dataset of the local database: columns from its fields, rows read
// again on reload, and the dataset following the current row.
#include "TempDir.h"
#include "TestGrid.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"

#include <gtest/gtest.h>

namespace {

TEST(DatasetGrid, ColumnsRowsAndThePositionFollowTheDataset)
{
    TempDir dir;
    TSQLiteDataSource source(dir.file("datos.db"));
    ASSERT_TRUE(source.Connect());
    source.Execute("CREATE TABLE articulos(codigo INTEGER, nombre TEXT)");
    for (int i = 1; i <= 40; ++i)
        source.Execute("INSERT INTO articulos VALUES(?, ?)", {Value(i), Value("Artículo largo " + std::to_string(i))});
    auto query = source.Query("SELECT codigo, nombre FROM articulos ORDER BY codigo");
    ASSERT_TRUE(query);

    TestGrid grid;  // 10 rows on screen
    grid.SetTable(query);
    ASSERT_EQ(grid.nColumns, 2);
    EXPECT_EQ(grid.aColumns[1]->cField.text(), "nombre");
    EXPECT_EQ(grid.aColumns[0]->nWidth, 8 * 6);  // "codigo" is longer than its values
    EXPECT_EQ(grid.nLen, 40);
    EXPECT_EQ(grid.CellValue(ViewPos(3), 2).text(), "Artículo largo 3");

    grid.GoTo(DataIndex(25));
    EXPECT_EQ(query->RecNo(), 25u);
    EXPECT_EQ(query->FieldGet("codigo").number(), 25);
    grid.FnEditRow = grid.FnRow;
    EXPECT_EQ(grid.LoadLine()[1].text(), "Artículo largo 25");
    grid.FnEditRow = ViewPos();

    // Reload reads the rows again and takes the dataset's record as the current row.
    source.Execute("DELETE FROM articulos WHERE codigo > 30");
    query->Refresh();
    query->GoTop();
    query->Skip(4);
    grid.Reload();
    EXPECT_EQ(grid.nLen, 30);
    EXPECT_EQ(grid.nRow(), DataIndex(5));

    grid.SetTable(nullptr);
    EXPECT_TRUE(grid.isArraySource());
    EXPECT_TRUE(grid.aData->empty());
}

}  // namespace
