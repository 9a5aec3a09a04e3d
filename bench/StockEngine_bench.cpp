// The stock engine on long histories, against the lower bound of the same work (see
// StockLowerBound.h) in the same process, on the same database, taken in turn:
//
//   stock_bench [rounds=9]
//
// RecalcularArticulo of an article of 100 and of 100,000 movement lines, every running value
// to write again (as after an import of lines), then with nothing left to change; ActuStock
// of a sale appended after the last line of each article. Each figure is the median of the
// rounds (the 100-line and appended ones run many more), with the spread of the per-round
// ratios; the checksums of every running column must equal the bound's. Engine and bound take
// turns at going first, so that neither always meets the database (its pages, the machine's
// caches) as the other left it.
#include "bench/BenchTargets.h"
#include "bench/StockLowerBound.h"
#include "common/Dates.h"
#include "data/Empresas.h"
#include "data/SQLiteDataSource.h"
#include "stock/StockEngine.h"
#include "stock/StockTypes.h"
#include "tests/support/RetailSchema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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
    return "H" + std::to_string(length);
}

// One retail database, as the company database runs (write-ahead log, synchronous NORMAL),
// with an article per history length, recomputed once.
std::shared_ptr<TSQLiteDataSource> retail(const std::vector<long> &lengths)
{
    const auto folder = std::filesystem::temp_directory_path() / "murvex_stock_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto db = std::make_shared<TSQLiteDataSource>((folder / "Retail.db").string());
    db->lWriteAheadLog = true;
    if (!db->Connect())
        throw std::runtime_error("the retail database did not open");
    createRetailSchema(*db);
    ODB = db;
    OEMPRESA = std::make_shared<TEmpresa>();
    OEMPRESA->oDb = db;
    db->Execute("UPDATE Config SET Tienda='A'");
    for (long length : lengths) {
        const std::string article = articleOf(length);
        db->Execute("INSERT INTO Articulos(Codigo,CStock,Costo) VALUES(?,'S',4)", {article});
        for (const char *variation : variations)
            db->Execute("INSERT INTO Variaciones(Articulo,Variacion) VALUES(?,?)", {article, variation});
        db->BeginTrans();
        for (long i = 0; i < length; ++i) {
            const HistoryLine l = historyLine(i);
            db->Execute("INSERT INTO Lineas(Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,ATienda,"
                        "Cantidad,Precio,Importe,Neto,Inv) VALUES(?,?,?,?,'10:00',?,?,?,?,?,?,?,?,?,?)",
                        {l.type, article, double(i), l.date, StockTypes::purchaseOrSale(l.type), article,
                         l.variation, l.shop, l.target, l.quantity, l.net / l.quantity, l.net, l.net, l.counted});
        }
        db->CommitTrans();
        STOCKARTICULO(article);
    }
    db->Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return db;
}

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value below which the share of the values lies (0.5: the median).
double quantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const double at = share * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

double median(const std::vector<double> &values)
{
    return quantile(values, 0.5);
}

// The two sides of a round, the engine first in even rounds and the bound first in odd ones.
void inTurn(int round, const std::function<void()> &engine, const std::function<void()> &bound)
{
    if (round % 2 == 0) {
        engine();
        bound();
    } else {
        bound();
        engine();
    }
}

// Engine and bound timed in turn, round after round.
struct Timings
{
    std::vector<double> engine, bound, ratios;

    void add(double ours, double floor)
    {
        engine.push_back(ours);
        bound.push_back(floor);
        ratios.push_back(ours / floor);
    }
    void print(const char *what, double unit, const char *unitName) const
    {
        std::printf("%s: engine %.3f %s, lower bound %.3f %s; ratio %.2f (median of %zu rounds; middle half of "
                    "the rounds %.2f to %.2f, all %.2f to %.2f)\n",
                    what, median(engine) * unit, unitName, median(bound) * unit, unitName, median(ratios),
                    ratios.size(), quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 0),
                    quantile(ratios, 1));
    }
};

// Every running column of the article's lines and the article's running figures, summed.
std::string checksums(TSQLiteDataSource &db, const std::string &article)
{
    const Row lines = db.QueryRow("SELECT sum(Cantidad),sum(Importe),sum(Neto),sum(Stock),sum(Existencias),sum(PMC),"
                                  "sum(StockVar),sum(StockTienda),sum(StockTienda2) FROM Lineas WHERE Articulo=?",
                                  {article});
    const Row figures = db.QueryRow("SELECT Stock,Existencias,PMC FROM Articulos WHERE Codigo=?", {article});
    std::string text;
    for (const Value &value : lines)
        text += std::to_string(value.number()) + " ";
    for (const Value &value : figures)
        text += std::to_string(value.number()) + " ";
    text += db.QueryValue("SELECT group_concat(Stock) FROM (SELECT Stock FROM Stocks WHERE Articulo=? "
                          "ORDER BY Variacion,Tienda)", "", {article}).text();
    return text;
}

bool checksumsAgree(const char *what, const std::string &engine, const std::string &bound)
{
    if (engine == bound)
        return true;
    std::printf("%s: the checksums differ\n  engine: %s\n  bound:  %s\n", what, engine.c_str(), bound.c_str());
    return false;
}

void clearRunning(TSQLiteDataSource &db, const std::string &article)
{
    db.Execute("UPDATE Lineas SET Stock=0,Existencias=0,PMC=0,StockVar=0,StockTienda=0,StockTienda2=0 "
               "WHERE Articulo=?",
               {article});
}

bool benchRecalculation(TSQLiteDataSource &db, StockLowerBound &bound, long length, int rounds)
{
    const std::string article = articleOf(length);
    Timings rewritten, unchanged;
    std::string engineSums, boundSums;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0, floor = 0, oursAgain = 0, floorAgain = 0;
        const auto engineSide = [&] {
            clearRunning(db, article);
            ours = secondsOf([&] { STOCKARTICULO(article); });
            engineSums = checksums(db, article);
            oursAgain = secondsOf([&] { STOCKARTICULO(article); });
        };
        const auto boundSide = [&] {
            clearRunning(db, article);
            floor = secondsOf([&] { bound.recalculate(article); });
            boundSums = checksums(db, article);
            floorAgain = secondsOf([&] { bound.recalculate(article); });
        };
        inTurn(round, engineSide, boundSide);
        rewritten.add(ours, floor);
        unchanged.add(oursAgain, floorAgain);
    }
    const std::string what = "RecalcularArticulo, " + std::to_string(length) + " lines";
    rewritten.print((what + ", every line written").c_str(), 1e3, "ms");
    unchanged.print((what + ", nothing to change").c_str(), 1e3, "ms");
    reportTarget((what + " / lower bound").c_str(), median(rewritten.ratios), 2);
    return checksumsAgree(what.c_str(), engineSums, boundSums);
}

bool benchAppended(TSQLiteDataSource &db, StockLowerBound &bound, long length, int rounds)
{
    const std::string article = articleOf(length);
    const Date date{55000};
    const StockLowerBound::Appended sale{"AL", "NEW", dateToSql(date), "10:00", article, "R", "B", 8};
    auto save = [&] {
        db.Execute("INSERT INTO Lineas(Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,Cantidad,Precio,"
                   "Importe,Neto) VALUES('AL','NEW',8,?,'10:00','V',?,'R','B',2,9.5,19,19)",
                   {date, article});
    };
    auto apply = [&] { ACTUSTOCK("+", "B", article, "R", 2, 19, date, "10:00", "AL", "NEW", 8, ""); };
    auto takeOut = [&] {
        ACTUSTOCK("-", "B", article, "R", 2, 19, date, "10:00", "AL", "NEW", 8, "");
        db.Execute("DELETE FROM Lineas WHERE Tipo='AL' AND Numero='NEW'");
    };
    auto figures = [&] {
        return checksums(db, article) + " " +
               db.QueryRow("SELECT CanVen,ImpVen,PUlVen,Beneficio,Margen FROM Articulos WHERE Codigo=?", {article})
                   .at(0)
                   .toString() +
               " " +
               db.QueryValue("SELECT Stock FROM Variaciones WHERE Articulo=? AND Variacion='R'", {}, {article})
                   .toString();
    };
    Timings timings;
    std::string engineSums, boundSums;
    for (int round = 0; round < rounds; ++round) {
        double ours = 0, floor = 0;
        const auto engineSide = [&] {
            save();
            ours = secondsOf(apply);
            if (round < 2)
                engineSums = figures();
            takeOut();
        };
        const auto boundSide = [&] {
            save();
            floor = secondsOf([&] { bound.applyAppended(sale); });
            if (round < 2)
                boundSums = figures();
            takeOut();
        };
        inTurn(round, engineSide, boundSide);
        timings.add(ours, floor);
    }
    const std::string what = "ActuStock of a sale appended to " + std::to_string(length) + " lines";
    timings.print(what.c_str(), 1e3, "ms");
    reportTarget((what + " / lower bound").c_str(), median(timings.ratios), 3);
    return checksumsAgree(what.c_str(), engineSums, boundSums);
}

}  // namespace

int main(int argc, char **argv)
{
    // At least 9 rounds: a median that one slow moment of the machine cannot move.
    const int rounds = argc > 1 ? std::max(9, std::atoi(argv[1])) : 9;
    try {
        const std::shared_ptr<TSQLiteDataSource> db = retail({100, 100000});
        StockLowerBound bound(db->Handle());
        bool agree = true;
        agree &= benchRecalculation(*db, bound, 100, rounds * 40);
        agree &= benchRecalculation(*db, bound, 100000, rounds);
        agree &= benchAppended(*db, bound, 100, rounds * 200);
        agree &= benchAppended(*db, bound, 100000, rounds * 200);
        ODB.reset();
        OEMPRESA.reset();
        return agree ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
}
