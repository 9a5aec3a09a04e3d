// The stock engine on long histories: recomputing an article of 100,000 movement lines, and
// applying one line appended to an article of 100 lines beside one of 100,000 (the second
// must not cost more: applying a line walks only the history after it).
#include "data/Empresas.h"
#include "data/SQLiteDataSource.h"
#include "stock/StockEngine.h"
#include "stock/StockTypes.h"
#include "tests/support/RetailSchema.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

const char *const shops[] = {"A", "B", "C"};
const char *const variations[] = {"R", "V"};

// The line of a history: mostly sales and purchases, with transfers, inventory counts,
// pending purchases and returns among them, forty a day.
struct HistoryLine
{
    std::string type;
    Date date;
    std::string shop, target, variation;
    double quantity, net, counted;
};

HistoryLine historyLine(long i)
{
    static const char *const types[] = {"EN", "EN", "EN", "EN", "AL", "AL", "AL", "AL", "AL", "AL",
                                        "AL", "AL", "AL", "AL", "TR", "TR", "IN", "PC", "OR", "FC"};
    HistoryLine l;
    l.type = types[i % 20];
    l.date = Date{40000 + i / 40};  // forty lines a day from 2009 on
    l.shop = shops[i % 3];
    l.target = l.type == "TR" ? shops[(i + 1) % 3] : "";
    l.variation = variations[(i / 3) % 2];
    l.quantity = l.type == "EN" || l.type == "FC" ? 12 : 1 + i % 3;
    l.net = l.quantity * (l.type == "AL" ? 9.5 : 4.25);
    l.counted = 20;
    return l;
}

std::string articleOf(long length)
{
    std::string code = "H";
    code += std::to_string(length);
    return code;
}

// One retail database with an article per history length, recomputed once.
TSQLiteDataSource &retail()
{
    static std::shared_ptr<TSQLiteDataSource> db;
    if (db)
        return *db;
    const auto folder = std::filesystem::temp_directory_path() / "murvex_stock_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    db = std::make_shared<TSQLiteDataSource>((folder / "Retail.db").string());
    if (!db->Connect())
        throw std::runtime_error("the retail database did not open");
    // As the company database runs: write-ahead log, synchronous NORMAL.
    db->Execute("PRAGMA journal_mode=WAL");
    db->Execute("PRAGMA synchronous=NORMAL");
    createRetailSchema(*db);
    ODB = db;
    OEMPRESA = std::make_shared<TEmpresa>();
    OEMPRESA->oDb = db;
    db->Execute("UPDATE Config SET Tienda='A'");
    for (long length : {100L, 100000L}) {
        const std::string article = articleOf(length);
        db->Execute("INSERT INTO Articulos(Codigo,CStock,Costo) VALUES(?,'S',4)", {article});
        for (const char *variation : variations)
            db->Execute("INSERT INTO Variaciones(Articulo,Variacion) VALUES(?,?)", {article, variation});
        db->BeginTrans();
        for (long i = 0; i < length; ++i) {
            const HistoryLine l = historyLine(i);
            db->Execute("INSERT INTO Lineas(Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,ATienda,Cantidad,"
                        "Precio,Importe,Neto,Inv) VALUES(?,?,?,?,'10:00',?,?,?,?,?,?,?,?,?,?)",
                        {l.type, article, double(i), l.date, StockTypes::purchaseOrSale(l.type), article, l.variation, l.shop, l.target, l.quantity, l.net / l.quantity, l.net, l.net,
                         l.counted});
        }
        db->CommitTrans();
        STOCKARTICULO(article);
    }
    return *db;
}

void BM_RecalcularArticulo(benchmark::State &state)
{
    TSQLiteDataSource &db = retail();
    const std::string article = articleOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Every running value to write again, as after an import of lines.
        db.Execute("UPDATE Lineas SET Stock=0,Existencias=0,PMC=0,StockVar=0,StockTienda=0,StockTienda2=0 "
                   "WHERE Articulo=?",
                   {article});
        state.ResumeTiming();
        STOCKARTICULO(article);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecalcularArticulo)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// Nothing to change: the second run over the same lines.
void BM_RecalcularArticuloUnchanged(benchmark::State &state)
{
    retail();
    const std::string article = articleOf(state.range(0));
    for (auto _ : state)
        STOCKARTICULO(article);
}
BENCHMARK(BM_RecalcularArticuloUnchanged)->Arg(100000)->Unit(benchmark::kMillisecond);

// A sale appended after the article's last line, saved and applied; taken out again between
// iterations so that the history keeps its length.
void BM_ActuStockAppended(benchmark::State &state)
{
    TSQLiteDataSource &db = retail();
    const std::string article = articleOf(state.range(0));
    const Date date{55000};
    for (auto _ : state) {
        db.Execute("INSERT INTO Lineas(Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,Cantidad,Precio,"
                   "Importe,Neto) VALUES('AL','NEW',8,?,'10:00','V',?,'R','B',2,9.5,19,19)",
                   {date, article});
        ACTUSTOCK("+", "B", article, "R", 2, 19, date, "10:00", "AL", "NEW", 8, "");
        state.PauseTiming();
        ACTUSTOCK("-", "B", article, "R", 2, 19, date, "10:00", "AL", "NEW", 8, "");
        db.Execute("DELETE FROM Lineas WHERE Tipo='AL' AND Numero='NEW'");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActuStockAppended)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
