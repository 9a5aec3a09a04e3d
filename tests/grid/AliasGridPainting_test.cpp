// A grid over a table alias paints the lines it holds: their display texts, without
// reading a record of the table.
#include "GridPaintingFixture.h"
#include "TempDir.h"
#include "grid/core/DbfTable.h"
#include "grid/core/WorkAreas.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

TEST(AliasGridPainting, PaintingShowsTheHeldLinesAndReadsNoRecord)
{
    TempDir folder;
    QProcess writer;
    writer.start("/usr/bin/python3", {PROJECT_SOURCE_DIR "/tests/grid/core/fixtures/table_fixture.py",
                                      QString::fromStdString(folder.path()), "500", "7", "0"});
    ASSERT_TRUE(writer.waitForFinished(60000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    auto table = std::make_shared<DbfTable>(folder.file("clientes.dbf"), folder.file("clientes.fpt"),
                                            folder.file("clientes.cdx"), "NOMBRE");
    WorkAreas::Use("Clientes", table);

    PaintedGrid painted(420, 300);
    TEditBrowse &grid = *painted.grid;
    grid.SetDbf("Clientes", Value(List{Value("CODIGO"), Value("NOMBRE")}));
    grid.Create();
    ASSERT_TRUE(painted.show());
    grid.GoTo(DataIndex(250));
    ASSERT_GT(grid.nFirstRow, ViewPos(200));

    const long reads = table->RecordReads();
    const QImage image = painted.image();
    EXPECT_EQ(table->RecordReads(), reads);
    // Every full line shows its name; the line of the current row is its key position's.
    const QRect client = painted.client();
    const int nameLeft = client.left() + grid.aColumns[0]->nWidth;
    for (long line = 0; line < grid.nRowCount; ++line) {
        const QRect name(nameLeft + 1, client.top() + int(line) * 18, 100, 17);
        EXPECT_FALSE(inkBox(image, name).isEmpty()) << line;
    }
    table->GoToKey(250);
    std::string name = table->FieldGet("NOMBRE").text();
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ((*grid.aData)[size_t(250 - grid.nFirstRow.n)].at(1).text(), name);
    WorkAreas::CloseAll();
}

}  // namespace
