// Listing runs, each beside its yardstick in the same run.
//
//   listing_bench [rows=100000]
//   listing_bench --profile list|step [rows=100000]
//
// The second form counts instructions: under valgrind --tool=callgrind --collect-atstart=no
// it collects one listing (or one plain step) of the query, after a warming run of each.
//
// Over a query of a local database (three group levels of 10, 100 and 1,000 groups, five
// computed columns, four of them totalled): the whole run against a plain step through the
// same sorted SELECT, SQL computing the same totals, and the peak memory of a run at a tenth
// of the rows and at all of them, each in a process of its own.
//
// Over rows held in memory (two group levels, ten computed columns): rows per second of the
// whole run (writer calls go to a writer that only counts them), the share of the run spent
// evaluating expressions (the same expressions evaluated over the same rows without the
// engine, side by side), and what one parse of the definition's expressions costs against
// one record, with the per-record cost at a tenth of the rows and at all of them.
#include "bench/BenchTargets.h"
#include "bench/Callgrind.h"
#include "common/Dates.h"
#include "data/SQLiteDataSource.h"
#include "listings/ArrayDataset.h"
#include "listings/ExpressionParser.h"
#include "listings/ListingExpression.h"
#include "listings/QZListado.h"
#include "listings/QueryDataset.h"


#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class CountingWriter : public ListingWriter
{
public:
    bool lOk() const override { return true; }
    void SetCabecera(const std::string &, const std::string &, bool) override {}
    void SetLeyenda(const std::string &) override {}
    void AddColumn(const WriterColumn &) override {}
    void AddGroup(const std::vector<std::string> &) override { ++calls; }
    void AddRow(const Row &) override { ++calls; }
    void AddTotal(const std::string &, const Row &) override { ++calls; }
    void Eject() override {}
    void End() override {}
    static inline long calls = 0;
};

std::shared_ptr<ArrayDataset> dataset(int count)
{
    std::vector<ListingField> fields = {
        {"Familia", "Articulos", "", 'C'}, {"Subfamilia", "Articulos", "", 'C'}, {"Codigo", "Articulos", "", 'C'},
        {"Nombre", "Articulos", "", 'C'},  {"Unidades", "Lineas", "", 'N'},      {"Precio", "Lineas", "", 'N'},
        {"Coste", "Lineas", "", 'N'},      {"Fecha", "Lineas", "", 'D'},         {"Activo", "Articulos", "", 'L'},
        {"Descuento", "Lineas", "", 'N'}};
    Rows rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int family = i * 20 / count, sub = (i * 100 / count) % 5;
        rows.push_back({"FAM" + std::to_string(family), "SUB" + std::to_string(sub), "  A" + std::to_string(100000 + i),
                        "Articulo de prueba numero " + std::to_string(i), double(i % 7), 10.0 + (i % 13),
                        6.5 + (i % 11), makeDate(2026, 1 + i % 12, 1 + i % 28), i % 3 != 0, double(i % 4) * 5});
    }
    return std::make_shared<ArrayDataset>(std::move(fields), std::move(rows));
}

QZListadoColumna column(const std::string &contenido, const std::string &tipo, bool totalizar,
                        const std::string &total = {})
{
    QZListadoColumna c;
    c.Contenido = contenido;
    c.Tipo = tipo;
    c.Totalizar = totalizar;
    c.Total = total;
    return c;
}

void define(QZListado &listing)
{
    QZListadoGrupo family, sub;
    family.Expresion = ":Articulos.Familia";
    family.Contenido = "'Familia: ' + :Articulos.Familia";
    sub.Expresion = ":Subfamilia";
    sub.Contenido = "'Subfamilia: ' + :Subfamilia + ' de ' + :Familia";
    listing.aGrupos = {family, sub};
    listing.aColumnas = {
        column("ALLTRIM(:Codigo) + ' ' + LEFT(:Nombre, 20)", "C", false),
        column(":Unidades * :Precio", "N", true),
        column(":Unidades * :Coste", "N", true),
        column("#2 - #3", "N", true),
        column("IIF(#2 = 0, 0, #4 * 100 / #2)", "N", true, "#4*100/#2"),
        column("DTOC(:Fecha)", "C", false),
        column("IIF(:Activo, 'Si', 'No')", "C", false),
        column("MAX(:Descuento, 0) * #2 / 100", "N", true),
        column("#2 - #8", "N", true),
        column("TOSTR(:Unidades) + ' uds'", "C", false),
    };
}

// The evaluations the run makes per record (group values, then each column), without the
// engine around them.
double evaluatorOnly(QZListado &listing, ListingDataset &data)
{
    std::vector<CompiledExpression> groups, columns;
    for (const QZListadoGrupo &g : listing.aGrupos)
        groups.push_back(compileListingExpression(g.Expresion, &data, 0));
    for (size_t i = 0; i < listing.aColumnas.size(); ++i)
        columns.push_back(compileListingExpression(listing.aColumnas[i].Contenido, &data, int(i + 1)));
    data.Open();
    const auto start = Clock::now();
    Row row;
    for (; !data.Eof(); data.Skip()) {
        for (const CompiledExpression &g : groups)
            evaluateListingExpression(g, &data, nullptr);
        row.clear();
        for (const CompiledExpression &c : columns)
            row.push_back(evaluateListingExpression(c, &data, &row));
    }
    const double seconds = secondsSince(start);
    data.Close();
    return seconds;
}

double run(QZListado &listing, int count)
{
    listing.oDataset = dataset(count);
    const auto start = Clock::now();
    listing.Print();
    return secondsSince(start);
}

// ---- Over a query of a local database ----

const char *const salesQuery = "SELECT Familia, Subfamilia, Articulo, Nombre, Unidades, Precio, Coste, Descuento, Fecha "
                               "FROM Ventas ORDER BY Familia, Subfamilia, Articulo, rowid";

// count rows of 1,000 articles in 100 subfamilies of 10 families, inserted out of order so
// the query's sort has work to do.
void buildSales(const std::string &file, int count)
{
    std::remove(file.c_str());
    TSQLiteDataSource db(file);
    db.Connect();
    db.Execute("CREATE TABLE Ventas(Familia VARCHAR(6), Subfamilia VARCHAR(8), Articulo VARCHAR(13), "
               "Nombre VARCHAR(40), Unidades DECIMAL(10,2), Precio DECIMAL(10,2), Coste DECIMAL(10,2), "
               "Descuento DECIMAL(5,2), Fecha DATE)");
    db.BeginTrans();
    sqlite3_stmt *insert = db.Prepare("INSERT INTO Ventas VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        const int article = int((long(i) * 7919) % 1000);
        const std::string family = "F" + std::to_string(article / 100), sub = family + "S" + std::to_string(article / 10 % 10),
                          code = "A" + std::to_string(100000 + article),
                          name = "Articulo de prueba numero " + std::to_string(article);
        char date[11];
        std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
        sqlite3_bind_text(insert, 1, family.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, sub.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, 1 + i % 7);
        sqlite3_bind_double(insert, 6, 10.0 + i % 13 * 0.25);
        sqlite3_bind_double(insert, 7, 6.5 + i % 11 * 0.25);
        sqlite3_bind_int(insert, 8, i % 4 * 5);
        sqlite3_bind_text(insert, 9, date, -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    db.Finalize(insert);
    db.CommitTrans();
}

void defineSales(QZListado &listing)
{
    auto group = [](const std::string &expression, const std::string &heading, const std::string &label) {
        QZListadoGrupo g;
        g.Expresion = expression;
        g.Contenido = heading;
        g.Totales = label;
        return g;
    };
    listing.aGrupos = {group(":Familia", "'Familia ' + :Familia", "Familia #"),
                       group(":Subfamilia", "'Subfamilia ' + :Subfamilia", "Subfamilia #"),
                       group(":Articulo", "'Articulo ' + :Articulo + ' ' + :Nombre", "Articulo #")};
    listing.aColumnas = {column("DTOC(:Fecha)", "C", false), column(":Unidades * :Precio", "N", true),
                         column(":Unidades * :Coste", "N", true), column("#2 - #3", "N", true),
                         column("#2 * :Descuento / 100", "N", true)};
    listing.Totales = "Totales #";
}

// The processor time of this thread: what a run costs without the time it waited for a
// processor on a busy machine.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct RunTimes
{
    double elapsed = 0, processor = 0;
};

RunTimes listSales(TSQLiteDataSource &db)
{
    QZListado listing("VENTAS");
    defineSales(listing);
    listing.oDataset = std::make_shared<QueryDataset>(db, salesQuery);
    const auto start = Clock::now();
    const double processor = threadSeconds();
    listing.Print();
    return {secondsSince(start), threadSeconds() - processor};
}

// The yardstick: every row of the same sorted SELECT stepped through, each column read.
RunTimes stepSales(TSQLiteDataSource &db)
{
    const auto start = Clock::now();
    const double processor = threadSeconds();
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db.Handle(), salesQuery, -1, &statement, nullptr);
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                bytes += size_t(sqlite3_column_bytes(statement, i));
            else
                sum += sqlite3_column_double(statement, i);
    sqlite3_finalize(statement);
    const RunTimes times{secondsSince(start), threadSeconds() - processor};
    if (sum < 0 || bytes == 0)
        std::printf("(nothing read)\n");
    return times;
}

// SQL computing the totals the listing prints: per article, subfamily, family and all.
double sqlTotals(TSQLiteDataSource &db, size_t &totals)
{
    const std::string sums = "count(*), sum(Unidades * Precio), sum(Unidades * Coste), "
                             "sum(Unidades * Precio - Unidades * Coste), sum(Unidades * Precio * Descuento / 100) "
                             "FROM Ventas";
    const auto start = Clock::now();
    totals = db.QueryArray("SELECT Familia, Subfamilia, Articulo, " + sums + " GROUP BY 1, 2, 3").size() +
             db.QueryArray("SELECT Familia, Subfamilia, " + sums + " GROUP BY 1, 2").size() +
             db.QueryArray("SELECT Familia, " + sums + " GROUP BY 1").size() + db.QueryArray("SELECT " + sums).size();
    return secondsSince(start);
}

long statusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::atol(line.c_str() + wanted.size());
    return 0;
}

// In a process of its own: one listing (or one plain step) over the file, printing the
// peak memory of the process and SQLite's own high-water mark (its page cache and sorter
// among it), in KiB.
int peakOfOneRun(const std::string &mode, const std::string &file)
{
    TSQLiteDataSource db(file);
    db.Connect();
    if (mode == "--peak")
        listSales(db);
    else
        stepSales(db);
    std::printf("%ld %lld\n", statusKiB("VmHWM"), static_cast<long long>(sqlite3_memory_highwater(0) / 1024));
    return 0;
}

struct Peak
{
    long process = 0, sqlite = 0;  // KiB
};

Peak peakInChild(const char *mode, const std::string &file)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::fromStdString(file)});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
    return figures.size() == 2 ? Peak{figures[0].toLong(), figures[1].toLong()} : Peak{};
}

// One listing or one plain step over a query of count rows, the only part that callgrind
// collects when started with --collect-atstart=no.
int profileOneRun(const std::string &what, int count)
{
    QTemporaryDir folder;
    const std::string file = folder.filePath("profile.db").toStdString();
    buildSales(file, count);
    TSQLiteDataSource db(file);
    db.Connect();
    listSales(db);
    stepSales(db);
    CALLGRIND_TOGGLE_COLLECT;
    const RunTimes times = what == "list" ? listSales(db) : stepSales(db);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%s of %d rows: %.3f s processor time\n", what.c_str(), count, times.processor);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void benchQuery(int count)
{
    QTemporaryDir folder;
    const std::string small = folder.filePath("tenth.db").toStdString(), full = folder.filePath("full.db").toStdString();
    buildSales(small, count / 10);
    buildSales(full, count);

    TSQLiteDataSource db(full);
    db.Connect();
    listSales(db);  // warm: the file in the page cache, the expressions parsed
    stepSales(db);
    // Each round runs both, taking turns at going first, so that neither always runs in the
    // cache state or the machine's moment the other leaves; the ratio is taken per round.
    constexpr int rounds = 11;
    std::vector<double> listed, stepped, ratios, listedCpu, steppedCpu, cpuRatios;
    for (int round = 0; round < rounds; ++round) {
        RunTimes listing, step;
        if (round % 2 == 0) {
            listing = listSales(db);
            step = stepSales(db);
        } else {
            step = stepSales(db);
            listing = listSales(db);
        }
        listed.push_back(listing.elapsed);
        stepped.push_back(step.elapsed);
        ratios.push_back(listing.elapsed / step.elapsed);
        listedCpu.push_back(listing.processor);
        steppedCpu.push_back(step.processor);
        cpuRatios.push_back(listing.processor / step.processor);
    }
    size_t totals = 0;
    const double totalsSeconds = sqlTotals(db, totals);
    const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [leastCpu, mostCpu] = std::minmax_element(cpuRatios.begin(), cpuRatios.end());
    std::printf("listing of %d rows (3 group levels, 5 computed columns, 4 totalled): %.3f s; plain step through "
                "the same sorted SELECT: %.3f s; ratio %.2f (median of %d, spread %.2f-%.2f); SQL computing the "
                "same %zu totals: %.3f s\n",
                count, median(listed), median(stepped), median(ratios), rounds, *least, *most, totals, totalsSeconds);
    std::printf("the same in processor time: %.3f s against %.3f s; ratio %.2f (median of %d, spread %.2f-%.2f)\n",
                median(listedCpu), median(steppedCpu), median(cpuRatios), rounds, *leastCpu, *mostCpu);
    reportTarget("listing 100,000 rows / stepping the sorted SELECT (elapsed)", median(ratios), 1.5);
    reportTarget("listing 100,000 rows / stepping the sorted SELECT (processor time)", median(cpuRatios), 1.5);

    // Memory: each run in a process of its own, the listing's beside the plain step's through
    // the same sorted SELECT. What the step itself grows by between a tenth of the rows and
    // all of them is SQLite's: its page cache and its sorter filling up to their fixed bounds
    // (a small file fits in them whole), which no reader of that SELECT can avoid. The
    // listing's own growth is what it grows by beyond that; it is measured against its whole
    // peak at a tenth of the rows. The whole peak's growth is shown too, and from all the rows
    // to ten times as many (past SQLite's bounds) the whole peak is held to the same target.
    const std::string large = folder.filePath("tenfold.db").toStdString();
    buildSales(large, count * 10);
    const Peak smallPeak = peakInChild("--peak", small), fullPeak = peakInChild("--peak", full),
               largePeak = peakInChild("--peak", large);
    const Peak smallStep = peakInChild("--peak-step", small), fullStep = peakInChild("--peak-step", full),
               largeStep = peakInChild("--peak-step", large);
    const auto mib = [](long kib) { return double(kib) / 1024.0; };
    const auto growth = [](long from, long to) { return 100.0 * double(to - from) / double(from); };
    const double ownGrowth =
        100.0 * double((fullPeak.process - smallPeak.process) - (fullStep.process - smallStep.process)) /
        double(smallPeak.process);
    std::printf("peak memory of a listing: %.1f MiB at %d rows, %.1f MiB at %d rows (%+.1f%%), %.1f MiB at %d rows "
                "(%+.1f%%); of the plain step: %.1f, %.1f (%+.1f%%) and %.1f MiB; the listing's own (above the "
                "step): %.1f, %.1f and %.1f MiB, its growth from %d to %d rows beyond the step's %+.1f%% of its "
                "peak\n",
                mib(smallPeak.process), count / 10, mib(fullPeak.process), count,
                growth(smallPeak.process, fullPeak.process), mib(largePeak.process), count * 10,
                growth(fullPeak.process, largePeak.process), mib(smallStep.process), mib(fullStep.process),
                growth(smallStep.process, fullStep.process), mib(largeStep.process),
                mib(smallPeak.process - smallStep.process), mib(fullPeak.process - fullStep.process),
                mib(largePeak.process - largeStep.process), count / 10, count, ownGrowth);
    std::printf("SQLite's own high-water mark: listing %.1f, %.1f and %.1f MiB; plain step %.1f, %.1f and %.1f MiB\n",
                mib(smallPeak.sqlite), mib(fullPeak.sqlite), mib(largePeak.sqlite), mib(smallStep.sqlite),
                mib(fullStep.sqlite), mib(largeStep.sqlite));
    reportTarget("listing's peak memory growth from 10,000 to 100,000 rows beyond the plain step's, %", ownGrowth, 10);
    reportTarget("listing's peak memory growth from 100,000 to 1,000,000 rows, %",
                 growth(fullPeak.process, largePeak.process), 10);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    applyProgramDateSettings();
    setListingWriterFactory([](const std::string &, std::optional<bool> &, std::string &, bool) {
        return std::make_unique<CountingWriter>();
    });
    if (argc > 2 && std::string(argv[1]).rfind("--peak", 0) == 0)
        return peakOfOneRun(argv[1], argv[2]);
    if (argc > 2 && std::string(argv[1]) == "--profile")
        return profileOneRun(argv[2], argc > 3 ? std::atoi(argv[3]) : 100000);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    benchQuery(count);

    QZListado listing("BENCH");
    define(listing);

    std::vector<std::string> texts;
    for (const QZListadoGrupo &g : listing.aGrupos)
        texts.insert(texts.end(), {g.Expresion, g.Contenido});
    for (const QZListadoColumna &c : listing.aColumnas) {
        texts.push_back(c.Contenido);
        if (!c.Total.empty())
            texts.push_back(c.Total);
    }
    auto parseStart = Clock::now();
    for (const std::string &text : texts)
        parseExpression(text, true);
    const double parseSeconds = secondsSince(parseStart);

    const double tenthSeconds = run(listing, count / 10);
    CountingWriter::calls = 0;
    const double fullSeconds = run(listing, count);
    const long calls = CountingWriter::calls;
    auto data = dataset(count);
    const double evalSeconds = evaluatorOnly(listing, *data);

    std::printf("rows: %d, writer calls: %ld\n", count, calls);
    std::printf("whole run: %.3f s, %.0f rows/s\n", fullSeconds, count / fullSeconds);
    std::printf("evaluating expressions alone: %.3f s, %.0f%% of the run\n", evalSeconds,
                100.0 * evalSeconds / fullSeconds);
    std::printf("per record: %.2f us at %d rows, %.2f us at %d rows\n", 1e6 * tenthSeconds / (count / 10),
                count / 10, 1e6 * fullSeconds / count, count);
    std::printf("one parse of the definition's %zu expressions: %.1f us (%.1f records' worth), once per text\n",
                texts.size(), 1e6 * parseSeconds, parseSeconds / (fullSeconds / count));
    return 0;
}
