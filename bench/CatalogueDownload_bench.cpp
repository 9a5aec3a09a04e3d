// The catalogue download from the local test gateway (MariaDB behind it), against a bulk
// insert of rows of the same shape into plain SQLite with prepared statements, in one run.
//
//   catalogue_bench [articles=100000]
//   catalogue_bench loop [articles...]   (only the event loop during the downloads and reloads,
//                                         of 20,000 and 200,000 articles unless sizes are given)
//
// Under callgrind (--instr-atstart=no --separate-threads=yes) only one download and one bulk
// insert of the catalogue are counted, each on its own ("download", "bulk insert"), after a
// download that warms up.
//
// Starts its own gateway and MariaDB in a temporary folder (tests/gateway/gatewayctl.py)
// and stops them at the end. Prints the download time; the client's work on the download's
// critical path (processor time of the calling thread, which stores the rows while a helper
// thread reads and deciphers the next page); the processor time of the whole client process
// (the gateway and MariaDB run in other processes); the bulk insert time; and the peak
// memory after a quarter-size and a full-size download (after a first download that pays
// once for the helper thread and the answer buffers). Last, the event loop of the calling
// thread during a download of 20,000 and of 200,000 articles into an empty company as the
// program opens it, and a full reload of each ordered by the server: the longest it went
// without a turn: elapsed (what a scanner's keys wait), less the thread's wait for a
// processor and its late wake-ups (the program's own, against 60 ms), and in the thread's
// processor time; the longest gap of its own taken apart, its time asleep by system call
// and kernel wait channel.
#include "TestGateway.h"
#include "TempDir.h"
#include "bench/BenchTargets.h"
#include "bench/Callgrind.h"
#include "bench/CatalogueCompany.h"
#include "bench/RunQueue.h"
#include "bench/ThreadSampler.h"
#include "common/AnsiLiteral.h"
#include "common/MemoryArenas.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "data/TableSql.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <ctime>
#include <sys/resource.h>

namespace {

const std::string gatewayctl = std::string(PROJECT_SOURCE_DIR) + "/tests/gateway/gatewayctl.py";

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread alone: the download's critical path, without the helper threads.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 200000 as "200,000".
std::string thousands(int number)
{
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

void check(bool ok, const std::string &what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        std::exit(1);
    }
}

std::shared_ptr<TSQLiteDataSource> localCompany(const std::string &file)
{
    auto local = std::make_shared<TSQLiteDataSource>(file);
    local->Connect();
    TMurvexModule module;
    for (const TableDef &table : module.Tablas()) {
        const std::string &name = table.name;
        if (name == "Articulos" || name == "CodBarras" || name == "Variaciones" || name == "Tarjetas")
            local->Execute(createTableSql(name, table.columns));
        if (name == "Config") {
            std::vector<ColumnDef> columns = table.columns;
            columns.push_back(column("Tienda", "C", 1));
            local->Execute(createTableSql("Config", columns));
        }
    }
    local->Execute("INSERT INTO Config (Tienda, IdScanner) VALUES ('1', 7)");
    return local;
}

// The server catalogue: articles, one barcode each, a variation for every second one.
void seedServer(XWebDataSource &plain, int articles)
{
    const std::string sequence = " FROM seq_1_to_" + std::to_string(articles);
    check(plain.Execute("DELETE FROM MvxArticulos"), "clear");
    check(plain.Execute("DELETE FROM MvxCodBarras"), "clear");
    check(plain.Execute("DELETE FROM MvxVariaciones"), "clear");
    check(plain.Execute("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre, Descripcion, Familia, Precio1, "
                        "Precio2, Dto1, TipoIva, IvaIncluido, CStock, Ubicacion, Temporada, Baja, Stock, Costo, "
                        "Proveedor, RefProveedor) SELECT 42, CONCAT('A', LPAD(seq, 7, '0')), "
                        "CONCAT('84', LPAD(seq, 11, '0')), CONCAT('Art\xC3\xAD" "culo de prueba n\xC3\xBAmero ', seq), "
                        "'Desc', CONCAT('F', seq % 50), seq % 1000 + 0.99, seq % 700 + 0.5, 5, 'G', 'S', 'S', "
                        "'P1-E2', 'V26', '', seq % 37, seq % 500 + 0.25, 'PR001', CONCAT('REF-', seq)" +
                            sequence),
          "articles");
    check(plain.Execute("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) SELECT 42, "
                        "CONCAT('A', LPAD(seq, 7, '0')), 1, CONCAT('99', LPAD(seq, 11, '0'))" +
                            sequence),
          "barcodes");
    check(plain.Execute("INSERT INTO MvxVariaciones (IdUser, Articulo, NLinea, Variacion, Nombre, CBarras, Precio, "
                        "Stock, StockRes) SELECT 42, CONCAT('A', LPAD(seq, 7, '0')), 1, 'XL', 'Talla grande', "
                        "CONCAT('77', LPAD(seq, 11, '0')), seq % 1000 + 0.99, seq % 37, 0" +
                            sequence + " WHERE seq % 2 = 0"),
          "variations");
}

struct DownloadFigures
{
    double wall = 0, cpu = 0, threadCpu = 0;
};

DownloadFigures download(TMurvexDataSource &client, const std::string &file, int articles)
{
    auto local = localCompany(file);
    const double cpu = cpuSeconds();
    const double threadCpu = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GetUpdate(client, *local);
    DownloadFigures figures{seconds(start), cpuSeconds() - cpu, threadCpuSeconds() - threadCpu};
    check(local->QueryValue("SELECT COUNT(*) FROM Articulos").number() == articles, "articles stored");
    check(local->QueryValue("SELECT COUNT(*) FROM CodBarras").number() == articles, "barcodes stored");
    check(local->QueryValue("SELECT COUNT(*) FROM Variaciones").number() == articles / 2, "variations stored");
    return figures;
}

// Only the answers: the same pages fetched and decoded, nothing written locally.
DownloadFigures fetchOnly(TMurvexDataSource &client)
{
    const double cpu = cpuSeconds();
    const double threadCpu = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (const char *select : {"SELECT * FROM MvxArticulos ORDER BY Codigo", "SELECT Articulo, NLinea, CBarras FROM "
                               "MvxCodBarras ORDER BY Articulo, NLinea, CBarras",
                               "SELECT Articulo, NLinea, Variacion, Nombre, CBarras, Precio, Stock, StockRes FROM "
                               "MvxVariaciones ORDER BY Articulo, NLinea"}) {
        for (int offset = 0;; offset += CatalogueUpdate::PageRows) {
            ColumnNames names;
            std::vector<int64_t> ids;
            const Rows rows = client.FetchDataset(std::string(select) + " LIMIT " +
                                                      std::to_string(CatalogueUpdate::PageRows) + " OFFSET " +
                                                      std::to_string(offset),
                                                  {}, {}, names, ids);
            client.XmlEnd();
            if (rows.size() < size_t(CatalogueUpdate::PageRows))
                break;
        }
    }
    return {seconds(start), cpuSeconds() - cpu, threadCpuSeconds() - threadCpu};
}

// The same rows into plain SQLite: one transaction, one prepared statement per table.
// Answers its elapsed time and the processor time of this thread.
DownloadFigures bulkInsert(const std::string &file, int articles)
{
    auto local = localCompany(file);
    sqlite3 *db = local->Handle();
    const double threadCpu = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *article = nullptr, *barcode = nullptr, *variation = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO Articulos (Codigo, CBarras, Nombre, Descripcion, Familia, Precio1, "
                       "Precio2, Precio3, Precio4, Precio5, Dto1, Dto2, Dto3, Dto4, Dto5, TipoIva, IvaIncluido, CStock, "
                       "Ubicacion, Temporada, Baja, Stock, StockPenC, StockPenV, StockPenT, StockRes, Existencias, "
                       "Beneficio, Margen, PMC, Costo, Proveedor, RefProveedor, LastUpdate) VALUES (?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &article, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO CodBarras (Articulo, NLinea, CBarras) VALUES (?,?,?)", -1, &barcode,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO Variaciones (Articulo, NLinea, Variacion, Nombre, CBarras, Precio, "
                       "Stock, StockRes) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &variation, nullptr);
    auto text = [](sqlite3_stmt *s, int i, const std::string &t) {
        sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
    };
    char digits[32];
    for (int i = 1; i <= articles; ++i) {
        std::snprintf(digits, sizeof digits, "A%07d", i);
        const std::string code = digits;
        std::snprintf(digits, sizeof digits, "84%011d", i);
        text(article, 1, code);
        text(article, 2, digits);
        text(article, 3, "Artículo de prueba número "_ansi + std::to_string(i));
        text(article, 4, "Desc");
        text(article, 5, "F" + std::to_string(i % 50));
        for (int p = 6; p <= 15; ++p)
            sqlite3_bind_double(article, p, p == 6 ? i % 1000 + 0.99 : p == 7 ? i % 700 + 0.5 : p == 11 ? 5 : 0);
        text(article, 16, "G");
        text(article, 17, "S");
        text(article, 18, "S");
        text(article, 19, "P1-E2");
        text(article, 20, "V26");
        text(article, 21, "");
        for (int q = 22; q <= 31; ++q)
            sqlite3_bind_double(article, q, q == 22 ? i % 37 : q == 31 ? i % 500 + 0.25 : 0);
        text(article, 32, "PR001");
        text(article, 33, "REF-" + std::to_string(i));
        text(article, 34, "2026-12-14 17:00:00");
        sqlite3_step(article);
        sqlite3_reset(article);

        text(barcode, 1, code);
        sqlite3_bind_double(barcode, 2, 1);
        std::snprintf(digits, sizeof digits, "99%011d", i);
        text(barcode, 3, digits);
        sqlite3_step(barcode);
        sqlite3_reset(barcode);

        if (i % 2 == 0) {
            text(variation, 1, code);
            sqlite3_bind_double(variation, 2, 1);
            text(variation, 3, "XL");
            text(variation, 4, "Talla grande");
            std::snprintf(digits, sizeof digits, "77%011d", i);
            text(variation, 5, digits);
            sqlite3_bind_double(variation, 6, i % 1000 + 0.99);
            sqlite3_bind_double(variation, 7, i % 37);
            sqlite3_bind_double(variation, 8, 0);
            sqlite3_step(variation);
            sqlite3_reset(variation);
        }
    }
    sqlite3_finalize(article);
    sqlite3_finalize(barcode);
    sqlite3_finalize(variation);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const DownloadFigures figures{seconds(start), 0, threadCpuSeconds() - threadCpu};
    check(local->QueryValue("SELECT COUNT(*) FROM Articulos").number() == articles, "bulk articles");
    return figures;
}

// The calling thread's event loop while work runs on it: a timer that fires as often as it
// can notes each gap between two of its turns: on the clock; in the thread's own processor
// time; the time it waited in the run queue for a processor; and, from a sampler's view of
// the thread every half millisecond, the time it slept in a poll beyond that poll's own
// time-out (a late wake-up), and the time it was seen running though it got no processor
// time and waited for none, or was not seen at all because the sampler could not run
// either (held): in all of these the processor it was on was not running. This machine's
// virtual processors are now and then held by their host for tens of milliseconds; a
// thread of the sampler's rank, ahead of every ordinary thread, then does not run either.
// The gap of the program's own, which the target judges, is the elapsed time less those
// waits, the machine's. The longest such gap is taken apart: processor time, the machine's
// waits, and the time asleep by system call and the kernel's wait channel it slept in (D: a
// wait that no signal ends, as the disk's are).
struct LoopStall
{
    double elapsedMs = 0, ownMs = 0, processorMs = 0;
    int turns = 0;
    // The longest gap of its own.
    double longestElapsedMs = 0, longestProcessorMs = 0, longestQueuedMs = 0, longestLateMs = 0, longestHeldMs = 0,
           endedBeforeTheEndMs = 0, samplerHeldMs = 0;
    int longestSamples = 0;
    std::vector<std::pair<std::string, double>> longestAsleep;
    bool samplerPriority = false;
};

LoopStall stallDuring(const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    struct Gap
    {
        Clock::time_point from, to;
        double elapsedMs, processorMs, queuedMs;
    };
    LoopStall stall;
    std::vector<Gap> gaps;
    auto lastElapsed = Clock::now();
    double lastProcessor = threadCpuSeconds(), lastQueued = runQueueMicroseconds();
    ThreadSampler sampler;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double processor = threadCpuSeconds(), queued = runQueueMicroseconds();
        const double gapMs = std::chrono::duration<double, std::milli>(now - lastElapsed).count();
        const double processorMs = (processor - lastProcessor) * 1e3;
        gaps.push_back({lastElapsed, now, gapMs, processorMs, queued < 0 ? 0 : (queued - lastQueued) / 1e3});
        stall.elapsedMs = std::max(stall.elapsedMs, gapMs);
        stall.processorMs = std::max(stall.processorMs, processorMs);
        lastElapsed = now;
        lastProcessor = processor;
        lastQueued = queued;
        ++stall.turns;
    });
    tick.start();
    work();
    const auto end = Clock::now();
    stall.samplerPriority = sampler.gotPriority();
    // The late wake-ups only of the gaps that could be the longest.
    std::sort(gaps.begin(), gaps.end(),
              [](const Gap &a, const Gap &b) { return a.elapsedMs - a.queuedMs > b.elapsedMs - b.queuedMs; });
    const Gap *longest = nullptr;
    for (size_t i = 0; i < std::min<size_t>(50, gaps.size()); ++i) {
        const Gap &gap = gaps[i];
        const auto machine = sampler.machineTime(gap.from, gap.to, gap.processorMs, gap.queuedMs);
        const double own = gap.elapsedMs - gap.queuedMs - machine.total();
        if (own > stall.ownMs) {
            stall.ownMs = own;
            stall.longestLateMs = machine.lateMs;
            stall.longestHeldMs = machine.heldMs;
            longest = &gap;
        }
    }
    if (!longest)
        return stall;
    stall.longestElapsedMs = longest->elapsedMs;
    stall.longestProcessorMs = longest->processorMs;
    stall.longestQueuedMs = longest->queuedMs;
    stall.endedBeforeTheEndMs = std::chrono::duration<double, std::milli>(end - longest->to).count();
    stall.samplerHeldMs = sampler.samplerHeldMs(Clock::time_point{}, end);
    for (const auto &[doing, ms] : sampler.between(longest->from, longest->to, &stall.longestSamples))
        if (doing != "running")
            stall.longestAsleep.emplace_back(doing, ms);
    return stall;
}

// The figure that bounds how long a scanner's key can wait while the catalogue comes down:
// a first download of a catalogue of that many articles, then a full reload of it (the
// server's marker row first, every row sent again), into a company database as the program
// opens it (encrypted, with its write-ahead log).
void loopDuringDownloads(TMurvexDataSource &client, XWebDataSource &plain, const std::filesystem::path &folder,
                         int articles)
{
    seedServer(plain, articles);
    TSQLiteDataSource &local = makeCatalogueCompany(folder, 0);
    const LoopStall first = stallDuring([&] { GetUpdate(client, local); });
    check(plain.Execute("INSERT INTO MvxArticulos (IdUser, Codigo, Nombre) VALUES (42, '', '')"), "reload marker");
    for (const char *table : {"MvxArticulos", "MvxCodBarras", "MvxVariaciones"})
        check(plain.Execute(std::string("UPDATE ") + table + " SET LastUpdate = NOW() + INTERVAL 1 SECOND"),
              "rows sent again");
    const LoopStall reload = stallDuring([&] { GetUpdate(client, local); });
    check(plain.Execute("DELETE FROM MvxArticulos WHERE Codigo = ''"), "reload marker gone");
    check(local.QueryValue("SELECT COUNT(*) FROM Articulos").number() == articles, "articles after the reload");
    check(local.QueryValue("SELECT COUNT(*) FROM CodBarras").number() == articles, "barcodes after the reload");
    OEMPRESA->Cerrar(true);
    OEMPRESA.reset();
    const std::string size = thousands(articles);
    for (const auto &[what, stall] : {std::pair{"first download", first}, std::pair{"full reload", reload}}) {
        std::printf("event loop during the %s of %s articles: longest gap %.1f ms of its own (%.1f ms elapsed; "
                    "its own = elapsed less the wait for a processor, the late wake-ups and the time held); "
                    "longest elapsed %.1f "
                    "ms, longest in the thread's processor time %.1f ms; %d turns\n",
                    what, size.c_str(), stall.ownMs, stall.longestElapsedMs, stall.elapsedMs, stall.processorMs,
                    stall.turns);
        const double asleep = stall.longestElapsedMs - stall.longestProcessorMs - stall.longestQueuedMs;
        std::printf("  the longest gap of its own (%.1f ms elapsed, ended %.0f ms before the %s did): %.1f ms on a "
                    "processor, %.1f ms waiting for one, %.1f ms neither, of which %.1f ms woken late and %.1f ms "
                    "held (seen running without a processor, or unseen); asleep in (system call in the kernel's wait channel, "
                    "%d samples; D: a wait no signal ends, as the disk's):",
                    stall.longestElapsedMs, stall.endedBeforeTheEndMs, what, stall.longestProcessorMs,
                    stall.longestQueuedMs, asleep, stall.longestLateMs, stall.longestHeldMs, stall.longestSamples);
        for (const auto &[doing, ms] : stall.longestAsleep)
            std::printf(" %s %.1f ms;", doing.c_str(), ms);
        std::printf("%s the sampler, ahead of every ordinary thread, went up to %.1f ms without running\n",
                    stall.longestAsleep.empty() ? " nothing sampled;" : "", stall.samplerHeldMs);
        std::printf("  sampler priority: %s\n", stall.samplerPriority ? "granted (SCHED_FIFO 1)"
                                                                     : "NOT granted (an ordinary thread)");
        reportTarget(("catalogue " + std::string(what) + " of " + size +
                      " articles, longest event-loop gap of its own, ms")
                         .c_str(),
                     stall.ownMs, 60);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    useOneMemoryArena();  // as the program runs
    QCoreApplication application(argc, argv);
    const bool loopOnly = argc > 1 && std::string(argv[1]) == "loop";
    const int articles = argc > 1 && !loopOnly ? std::atoi(argv[1]) : 100000;
    // "loop" alone: 20,000 and 200,000 articles; "loop 200000 1000000": those sizes.
    std::vector<int> loopSizes;
    for (int i = 2; loopOnly && i < argc; ++i)
        loopSizes.push_back(std::max(1000, std::atoi(argv[i])));
    if (loopSizes.empty())
        loopSizes = {20'000, 200'000};
    TempDir folder;
    const std::string stateDir = folder.file("gateway-run");
    qputenv("MURVEX_GATEWAY_STATE_DIR", QByteArray::fromStdString(stateDir));
    check(std::system(("/usr/bin/python3 " + gatewayctl + " start " + stateDir + " > /dev/null").c_str()) == 0,
          "gateway start");
    struct Stop
    {
        std::string command;
        ~Stop() { [[maybe_unused]] int rc = std::system(command.c_str()); }
    } stop{"/usr/bin/python3 " + gatewayctl + " stop " + stateDir + " > /dev/null"};

    {
        DatabaseGuard database;
        TestGateway &gateway = TestGateway::instance();
        auto client = gateway.murvexSource(database.name());
        check(client->Connect(), "connect");
        for (const TableDef &table : ServerSchema::tables())
            ServerLink::CREATETABLEMYSQL(*client, table.name, table.columns, table.indexes);
        client->nIdUser = 42;
        auto plain = gateway.plainSource(database.name());

        if (RUNNING_ON_VALGRIND) {
            seedServer(*plain, articles);
            download(*client, folder.file("warm-up.db"), articles);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            download(*client, folder.file("counted.db"), articles);
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("download");
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            bulkInsert(folder.file("bulk.db"), articles);
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("bulk insert");
            return 0;
        }
        const auto loops = [&] {
            for (const int size : loopSizes)
                loopDuringDownloads(*client, *plain, folder.file("company-" + std::to_string(size)), size);
        };
        if (loopOnly) {
            loops();
            return 0;
        }

        const int quarter = articles / 4;
        seedServer(*plain, quarter);
        download(*client, folder.file("warm-up.db"), quarter);
        const DownloadFigures small = download(*client, folder.file("quarter.db"), quarter);
        const double peakQuarter = peakMiB();
        std::printf("download of %d articles, %d barcodes, %d variations: %.2f s (client CPU %.2f s); peak memory "
                    "%.1f MiB\n",
                    quarter, quarter, quarter / 2, small.wall, small.cpu, peakQuarter);

        seedServer(*plain, articles);
        const DownloadFigures full = download(*client, folder.file("full.db"), articles);
        const double peakFull = peakMiB();
        std::printf("download of %d articles, %d barcodes, %d variations: %.2f s (client CPU %.2f s, %.0f%% of the "
                    "download; its calling thread %.2f s); peak memory %.1f MiB\n",
                    articles, articles, articles / 2, full.wall, full.cpu, 100.0 * full.cpu / full.wall,
                    full.threadCpu, peakFull);

        const DownloadFigures answers = fetchOnly(*client);
        std::printf("the same pages fetched and decoded without writing: %.2f s (client CPU %.2f s, calling thread "
                    "%.2f s)\n",
                    answers.wall, answers.cpu, answers.threadCpu);

        // The bulk insert in turn with more downloads, so that both meet the same machine, the
        // two taking turns at going first; the median of five rounds, as one round's processor
        // time on a shared machine varies by about a tenth.
        constexpr int roundCount = 5;
        std::vector<double> ratios{}, bulks{};
        for (int round = 0; round < roundCount; ++round) {
            DownloadFigures bulk, downloaded;
            const auto bulkIt = [&] {
                bulk = bulkInsert(folder.file("bulk" + std::to_string(round) + ".db"), articles);
            };
            const auto downloadIt = [&] {
                downloaded = download(*client, folder.file("full" + std::to_string(round + 1) + ".db"), articles);
            };
            if (round % 2 == 0) {
                bulkIt();
                downloadIt();
            } else {
                downloadIt();
                bulkIt();
            }
            bulks.push_back(bulk.threadCpu);
            ratios.push_back(downloaded.threadCpu / bulk.threadCpu);
            std::printf("round %d: download calling thread %.2f s of processor (%.2f s elapsed); bulk insert %.2f s "
                        "of processor (%.2f s elapsed); ratio %.2f\n",
                        round + 1, downloaded.threadCpu, downloaded.wall, bulk.threadCpu, bulk.wall, ratios.back());
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("whole client process CPU / bulk insert: %.2f (with the reading and deciphering of the answers "
                    "on helper threads); download time / bulk insert: %.2f (the gateway and MariaDB)\n",
                    full.cpu / bulks.front(), full.wall / bulks.front());
        const double median = ratios[roundCount / 2];
        std::printf("calling thread / bulk insert, processor time each: median %.2f of %d rounds, spread %.2f-%.2f\n",
                    median, roundCount, ratios.front(), ratios.back());
        reportTarget("catalogue download, client work on the critical path (calling thread CPU) / bulk insert (CPU)",
                     median, 1.25);
        reportTarget("catalogue download, peak memory growth from a quarter to the whole catalogue, % of the "
                     "quarter's peak",
                     100.0 * (peakFull - peakQuarter) / peakQuarter, 10);
        loops();
    }
    return 0;
}
