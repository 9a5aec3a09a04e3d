// Painting one screen of the grid over a small and a very large source, side by side:
// only the lines on screen are painted and only their rows read, so the screen costs the
// same whatever the source holds.
//
//   grid_paint_bench [large=1000000] [small=1000]
//
// For an array of rows (with group rows) and for a dataset of the local database, each
// scrolled to the middle, prints the milliseconds per painted screen (the median of
// interleaved batches) and the ratio large / small.
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "grid/TEditBrowse.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<List> arrayRows(long count)
{
    auto rows = std::make_shared<List>();
    rows->reserve(size_t(count));
    for (long i = 1; i <= count; ++i) {
        if (i % 50 == 1)
            rows->push_back(Value(std::string(1, char(1)) + "Familia " + std::to_string(i / 50 + 1)));
        else
            rows->emplace_back(List{Value(double(i)), Value("Artículo de prueba "_ansi + std::to_string(i)),
                                    Value(i * 1.25), Value(i % 3 == 0)});
    }
    return rows;
}

std::unique_ptr<TEditBrowse> screenGrid()
{
    auto grid = std::make_unique<TEditBrowse>();
    grid->resize(800, 600);
    grid->nMarginWidth = 16;
    grid->nFooterHeight = 20;
    grid->lRowLines = true;
    return grid;
}

std::unique_ptr<TEditBrowse> arrayGrid(long rows)
{
    auto grid = screenGrid();
    grid->AddCol(Value(1), "@E 9,999,999", Value("Código"_ansi), 90, XEditBrwCol::taRIGHT);
    grid->AddCol(Value(2), "", Value(List{Value("Artículo"_ansi), Value("Nombre")}), 300);
    grid->AddCol(Value(3), "@E 9,999,999.99", Value(List{Value(""), Value("Precio")}), 120, XEditBrwCol::taRIGHT);
    grid->AddCol(Value(4), "", Value("Activo"), 60, XEditBrwCol::taCENTER);
    grid->aColumns[2]->cFooter = "Total";
    grid->SetData(arrayRows(rows));
    grid->Create();
    grid->GoTo(DataIndex(rows / 2 + 1));
    return grid;
}

std::unique_ptr<TEditBrowse> datasetGrid(TSQLiteDataSource &source, long rows)
{
    const std::string table = "articulos" + std::to_string(rows);
    source.Execute("CREATE TABLE " + table + "(codigo INTEGER, nombre TEXT, precio REAL)");
    source.Execute("INSERT INTO " + table +
                   " WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(rows) +
                   ") SELECT x, 'Articulo de prueba ' || x, x * 1.25 FROM n");
    auto grid = screenGrid();
    grid->SetTable(source.Query("SELECT codigo, nombre, precio FROM " + table + " ORDER BY codigo"));
    grid->Create();
    grid->GoTo(DataIndex(rows / 2 + 1));
    return grid;
}

// Milliseconds per screen: the median of batches, the two grids painted in turn.
std::pair<double, double> paintTimes(TEditBrowse &small, TEditBrowse &large)
{
    QImage image(small.size(), QImage::Format_ARGB32_Premultiplied);
    constexpr int batches = 15, screens = 40;
    std::vector<double> smallTimes, largeTimes;
    auto batch = [&image](TEditBrowse &grid) {
        const auto start = Clock::now();
        for (int i = 0; i < screens; ++i)
            grid.render(&image);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / screens;
    };
    batch(small);  // warm the font caches
    batch(large);
    for (int b = 0; b < batches; ++b) {
        smallTimes.push_back(batch(small));
        largeTimes.push_back(batch(large));
    }
    auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    return {median(smallTimes), median(largeTimes)};
}

void report(const char *source, const TEditBrowse &small, const TEditBrowse &large, std::pair<double, double> times)
{
    std::printf("%-8s %8ld rows (from row %ld): %.3f ms per screen; %8ld rows (from row %ld): %.3f ms per screen; "
                "ratio %.3f\n",
                source, small.nLen, small.nFirstRow.n, times.first, large.nLen, large.nFirstRow.n, times.second,
                times.second / times.first);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long large = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long small = argc > 2 ? std::atol(argv[2]) : 1000;

    {
        auto smallGrid = arrayGrid(small);
        auto largeGrid = arrayGrid(large);
        report("array", *smallGrid, *largeGrid, paintTimes(*smallGrid, *largeGrid));
    }
    QTemporaryDir dir;
    TSQLiteDataSource source((dir.path() + "/bench.db").toStdString());
    if (!source.Connect()) {
        std::fprintf(stderr, "no local database\n");
        return 1;
    }
    auto smallGrid = datasetGrid(source, small);
    auto largeGrid = datasetGrid(source, large);
    report("dataset", *smallGrid, *largeGrid, paintTimes(*smallGrid, *largeGrid));
    return 0;
}
