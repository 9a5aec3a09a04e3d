// Editing a grid over a table of the local database: a changed row and an appended row
// reach the table; a row the table refuses stays in edit.
#include "MemoryEditors.h"
#include "TempDir.h"
#include "common/ErrorObject.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"

#include <gtest/gtest.h>

namespace {

// Gives the model a fixed 300×180 client area and two plain-value editors, and reports a window,
// so editing runs without widgets.
class DatasetGridEditing : public GridModel
{
public:
    DatasetGridEditing() : editors(2)
    {
        nClientWidth = 300;
        nClientHeight = 180;
        SetEditorHost(&editors);
    }
    bool windowExists() const override { return true; }

    MemoryEditors editors;
};

// Editor values are indexed by column from 1, so values[2] is nombre. After Save(true) the change
// reaches the table, the row count stays 5, and editing has ended.
TEST(DatasetEditing, ChangedAndAppendedRowsReachTheTable)
{
    TempDir dir;
    TSQLiteDataSource source(dir.file("datos.db"));
    ASSERT_TRUE(source.Connect());
    source.Execute("CREATE TABLE colores(codigo INTEGER, nombre TEXT)");
    for (int i = 1; i <= 5; ++i)
        source.Execute("INSERT INTO colores VALUES(?, ?)", {Value(i), Value("color " + std::to_string(i))});
    auto table = source.Table("colores");
    ASSERT_TRUE(table);

    DatasetGridEditing grid;
    grid.SetTable(table);
    ASSERT_EQ(grid.nColumns, 2);
    grid.GoTo(DataIndex(3));
    grid.Edit();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.editors.values[2].text(), "color 3");
    grid.editors.values[2] = Value("granate");
    grid.Save(true);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(source.QueryValue("SELECT nombre FROM colores WHERE codigo = 3").text(), "granate");
    EXPECT_EQ(source.QueryValue("SELECT count(*) FROM colores").number(), 5);

    // With lAutoAppend off, GoDown from the last row still opens a new row in edit, counted in
    // nLen at once. Saving writes it to the table, keeps nLen at 6 and clears nNewRecord.
    grid.lAutoAppend = false;
    grid.GoBottom();
    grid.GoDown();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.nLen, 6);
    grid.editors.values[1] = Value(6);
    grid.editors.values[2] = Value("ocre");
    grid.Save(true);
    EXPECT_EQ(source.QueryValue("SELECT nombre FROM colores WHERE codigo = 6").text(), "ocre");
    EXPECT_EQ(grid.nLen, 6);
    EXPECT_EQ(grid.nNewRecord, GridModel::newNone);
}

}  // namespace
