// The capture form's speed on a catalogue of 1,000,000 articles, each figure beside its
// yardstick in the same run (the machine is shared; ratios measured side by side hold):
//   - a scan (13 keys and Enter, each painted) on a document of 100,000 lines against one
//     of 10 lines, the two typed key by key in turn, and the slowest scan against the
//     median; in processor time that figure is taken against the twin scan at 10 lines, so
//     that a moment in which the machine itself ran slower (as a fixed probe timed beside
//     each scan shows it does, three to five times for tens of milliseconds, quiet or
//     loaded) is not taken for work of the program's;
//   - opening a document of 20,000 lines against a plain SELECT of the same lines;
//   - the article lookup against a bare indexed SELECT of one barcode.
//
//   capture_speed_bench [scans=2000] [articles=1000000]
//   capture_speed_bench opening [articles=1000000]
//
// Runs on the display it is given, offscreen without one. Under callgrind (scripts/
// bench-instructions) only the scans run, each scan at 100,000 lines counted on its own.
// "opening" runs only the opening of 20,000 lines; under callgrind (--instr-atstart=no) each
// side of each round is then counted on its own ("opening", "select").
#include "bench/BenchTargets.h"
#include "bench/Callgrind.h"
#include "bench/CatalogueCompany.h"
#include "kit/TCardList.h"
#include "kit/TTimer.h"
#include "kit/VirtualKeys.h"
#include "resources/Resources.h"
#include "scanner/ArticleLookup.h"
#include "scanner/Entrada.h"
#include "scanner/WaveSounds.h"
#include "touch/Monitor.h"
#include "touch/TouchEffects.h"

#include <QApplication>
#include <QImage>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int catalogueSize = 1'000'000;

using Clock = std::chrono::steady_clock;

double microseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

class Silent : public CaptureSounds
{
public:
    void Play(const std::string &) override {}
};

// The article of a document's line j: spread over the whole catalogue.
int articleOfLine(int document, int j)
{
    return int((int64_t(document) * 7919 + int64_t(j) * 104729) % catalogueSize);
}

// The company database as the program opens it, with the catalogue and the documents.
TSQLiteDataSource &company()
{
    const auto folder = std::filesystem::temp_directory_path() / "murvex_capture_speed_bench";
    return makeCatalogueCompany(folder, catalogueSize);
}

// A new inventory of lines lines, saved as the capture saves them; answers its number.
int64_t document(TSQLiteDataSource &db, int lines)
{
    db.Execute("INSERT INTO Documentos(Tipo,Fecha,Hora,Vendedor) VALUES('IN','2026-12-14','10:00','')");
    const int64_t number = db.LastInsertRowId();
    db.BeginTrans();
    sqlite3_stmt *insert = db.Prepare(
        "INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,Estado,Variacion,"
        "FechaIni,HoraIni,StockIni) VALUES(?,?,'2026-12-14','10:00',?,?,?,?,?,'','','2026-12-14','10:00',0)");
    for (int j = 0; j < lines; ++j) {
        const int article = articleOfLine(int(number), j);
        const std::string code = "A" + std::to_string(article), bar = catalogueBarcode(article);
        sqlite3_bind_int64(insert, 1, number);
        sqlite3_bind_int(insert, 2, j + 1);
        sqlite3_bind_text(insert, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, bar.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, 1 + j % 3);
        sqlite3_bind_double(insert, 6, 1 + article % 100);
        sqlite3_bind_double(insert, 7, (1 + j % 3) * (1 + article % 100));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    db.Finalize(insert);
    db.CommitTrans();
    return number;
}

void paint(TEntrada &form)
{
    QCoreApplication::processEvents();
    form.oLineas->viewport()->repaint();
}

// The processor time of this thread: what a scan costs without the time it waited for a
// processor on a busy machine.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Per scan: elapsed and processor time, and the processor time of its parts: the keys
// handled, the events run between them (timers, posted work) and the lines repainted; the
// pages it faulted in, the share of its processor time spent in the kernel, and the
// processor time of a fixed piece of work done right after it.
struct ScanTimes
{
    std::vector<double> wall, processor, events, repaint, keys, faults, kernel, probe;
};

// The same work every time, of the kind that most of a scan's painting is: a window of
// 1280 x 800 filled with a colour. How fast the machine itself was at the moment of a scan,
// so that a scan slowed by its neighbours on the machine shows as such.
double probeMicroseconds()
{
    static QImage window(1280, 800, QImage::Format_ARGB32_Premultiplied);
    static int shade = 0;
    const double before = threadMicroseconds();
    for (int round = 0; round < 4; ++round)
        window.fill(QColor(shade++ % 256, 128, 64));
    return threadMicroseconds() - before;
}

double kernelMicroseconds(const rusage &usage)
{
    return double(usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_stime.tv_usec);
}

// A scan typed into one form, a key at a time: each key handled, then the events it left
// run and the lines repainted, as a scanner's keys are painted one by one.
class ScanInProgress
{
public:
    ScanInProgress(TEntrada &form, ScanTimes &times) : m_form(form), m_times(times) {}

    void key(char c) { step([&] { m_form.FormChar(c); }); }
    void enter() { step([&] { m_form.FormKeyDown(Vk::Return, Qt::NoModifier); }); }

    void finish(double probe)
    {
        m_times.keys.push_back(m_keys);
        m_times.events.push_back(m_events);
        m_times.repaint.push_back(m_repaint);
        m_times.processor.push_back(m_keys + m_events + m_repaint);
        m_times.wall.push_back(m_wall);
        m_times.kernel.push_back(m_kernel);
        m_times.faults.push_back(m_faults);
        m_times.probe.push_back(probe);
    }

private:
    template <typename Key> void step(Key &&handle)
    {
        const auto start = Clock::now();
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const double keyStart = threadMicroseconds();
        handle();
        const double eventsStart = threadMicroseconds();
        QCoreApplication::processEvents();
        const double repaintStart = threadMicroseconds();
        m_form.oLineas->viewport()->repaint();
        const double end = threadMicroseconds();
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        m_keys += eventsStart - keyStart;
        m_events += repaintStart - eventsStart;
        m_repaint += end - repaintStart;
        m_kernel += kernelMicroseconds(after) - kernelMicroseconds(before);
        m_faults += double(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
        m_wall += microseconds(start);
    }

    TEntrada &m_form;
    ScanTimes &m_times;
    double m_keys = 0, m_events = 0, m_repaint = 0, m_wall = 0, m_kernel = 0, m_faults = 0;
};

// One scan as a scanner types it: 13 digits and Enter, the form painted after each key.
void scan(TEntrada &form, const std::string &code, ScanTimes &times)
{
    ScanInProgress scan(form, times);
    for (char c : code)
        scan.key(c);
    scan.enter();
    scan.finish(probeMicroseconds());
}

// Two scans typed key by key in turn, one into each form: whatever slows the machine
// itself for a moment (its neighbours, the load beside the bench) slows both alike, while
// work that only one of the forms does shows in that one alone.
void twinScans(TEntrada &first, const std::string &firstCode, ScanTimes &firstTimes, TEntrada &second,
               const std::string &secondCode, ScanTimes &secondTimes)
{
    ScanInProgress one(first, firstTimes), other(second, secondTimes);
    for (size_t i = 0; i < std::max(firstCode.size(), secondCode.size()); ++i) {
        if (i < firstCode.size())
            one.key(firstCode[i]);
        if (i < secondCode.size())
            other.key(secondCode[i]);
    }
    one.enter();
    other.enter();
    const double probe = probeMicroseconds();
    one.finish(probe);
    other.finish(probe);
}

TEntrada *openForm(int64_t number)
{
    auto *form = new TEntrada(nullptr);
    form->Load(number);
    form->Show();
    // The program never has two capture forms open: each would raise itself over the other
    // every few seconds, repainting both, which a person's one form never does.
    form->oTimer1->Stop();
    paint(*form);
    return form;
}

void lookups(TSQLiteDataSource &db)
{
    TArticleLookup lookup(db, nullptr);
    sqlite3_stmt *bare = nullptr;
    sqlite3_prepare_v2(db.Handle(), "SELECT Codigo, CBarras, Nombre, Stock, Precio1, Baja FROM Articulos WHERE CBarras=?",
                       -1, &bare, nullptr);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    std::vector<double> ours, plain, ratios;
    constexpr int perRound = 2000;
    for (int round = 0; round < 11; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < perRound; ++i)
            if (lookup.Find(catalogueBarcode(pick(random))).unknown())
                throw std::runtime_error("an article was not found");
        const double found = microseconds(start) / perRound;
        start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            const std::string code = catalogueBarcode(pick(random));
            sqlite3_bind_text(bare, 1, code.data(), int(code.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(bare) != SQLITE_ROW)
                throw std::runtime_error("an article was not found");
            for (int c = 0; c < 6; ++c)
                sqlite3_column_text(bare, c);
            sqlite3_reset(bare);
        }
        const double selected = microseconds(start) / perRound;
        ours.push_back(found);
        plain.push_back(selected);
        ratios.push_back(found / selected);
    }
    sqlite3_finalize(bare);
    std::printf("lookup of a barcode: %.1f us; bare indexed SELECT of one barcode: %.1f us; ratio %.2f (median of "
                "11 rounds of %d)\n",
                median(ours), median(plain), median(ratios), perRound);
    reportTarget("lookup / a bare indexed SELECT of one barcode", median(ratios), 2);
}

void opening(TSQLiteDataSource &db, int64_t number)
{
    TEntrada *form = openForm(number);
    std::vector<double> opened, selected, ratios;
    constexpr int roundCount = 15;
    for (int round = 0; round < roundCount; ++round) {
        double load = 0, plain = 0;
        size_t selectedRows = 0;
        const auto openIt = [&] {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            const auto start = Clock::now();
            form->Load(number);
            paint(*form);
            load = microseconds(start) / 1000;
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("opening");
        };
        const auto selectIt = [&] {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            const auto start = Clock::now();
            {
                const Rows rows = db.QueryArray("SELECT * FROM Lineas WHERE Numero=? ORDER BY NLinea", {number});
                selectedRows = rows.size();
            }
            plain = microseconds(start) / 1000;
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("select");
        };
        // The two sides take turns at going first, so that neither always meets the machine
        // (its caches, its neighbours) as the other left it.
        if (round % 2 == 0) {
            openIt();
            selectIt();
        } else {
            selectIt();
            openIt();
        }
        if (selectedRows != form->oKeypad().aData.size())
            throw std::runtime_error("the form did not load every line");
        opened.push_back(load);
        selected.push_back(plain);
        ratios.push_back(load / plain);
    }
    std::printf("opening %zu lines (read and first screen painted): %.1f ms; a plain SELECT of the same lines: "
                "%.1f ms; ratio %.2f (median of %d rounds, spread %.2f-%.2f)\n",
                form->oKeypad().aData.size(), median(opened), median(selected), median(ratios), roundCount,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    reportTarget("opening 20,000 lines, ms", median(opened), 150);
    reportTarget("opening 20,000 lines / a plain SELECT of the same lines", median(ratios), 1.5);
    form->Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void scans(TSQLiteDataSource &db, int count)
{
    const int64_t large = document(db, 100'000);
    TEntrada *big = openForm(large);
    TEntrada *small = nullptr;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    std::uniform_int_distribution<int> pickLine(0, 9);
    ScanTimes onLarge, onSmall;
    CALLGRIND_START_INSTRUMENTATION;
    int64_t smallDocument = 0;
    for (int i = 0; i < count; ++i) {
        // The small document stays small: a new one of 10 lines every 50 scans.
        if (i % 50 == 0) {
            if (small)
                small->Close(true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            smallDocument = document(db, 10);
            small = openForm(smallDocument);
        }
        // Scans in turn: a new article, then one already on the document (a merge).
        const bool merge = i % 2 == 1;
        const int line = pickLine(random);
        const int fresh = pick(random);
        const std::string onBig = catalogueBarcode(merge ? articleOfLine(int(large), line) : fresh),
                          onTheSmall = catalogueBarcode(merge ? articleOfLine(int(smallDocument), line) : fresh);
        if (RUNNING_ON_VALGRIND) {
            CALLGRIND_ZERO_STATS;
            scan(*big, onBig, onLarge);
            CALLGRIND_DUMP_STATS_AT("scan at 100,000 lines");
            scan(*small, onTheSmall, onSmall);
        } else {
            twinScans(*big, onBig, onLarge, *small, onTheSmall, onSmall);
        }
    }
    const auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    for (const bool processor : {false, true}) {
        const std::vector<double> &onThe100k = processor ? onLarge.processor : onLarge.wall;
        const std::vector<double> &onThe10 = processor ? onSmall.processor : onSmall.wall;
        const double largeMedian = median(onThe100k), smallMedian = median(onThe10);
        std::printf("%s: scan, 13 keys and Enter painted: %.2f ms at %zu lines, %.2f ms at 10 to 35 lines; ratio "
                    "%.2f (medians of %d scans each, taken in turn)\n",
                    processor ? "processor time" : "elapsed time", largeMedian / 1000, big->oKeypad().aData.size(),
                    smallMedian / 1000, largeMedian / smallMedian, count);
        std::printf("%s: slowest scan / median: %.2f at 100,000 lines (99th percentile %.2f), %.2f at 10 lines "
                    "(99th percentile %.2f)\n",
                    processor ? "processor time" : "elapsed time", worst(onThe100k) / largeMedian,
                    percentile(onThe100k, 0.99) / largeMedian, worst(onThe10) / smallMedian,
                    percentile(onThe10, 0.99) / smallMedian);
        std::vector<size_t> order(onThe100k.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::partial_sort(order.begin(), order.begin() + std::min<size_t>(5, order.size()), order.end(),
                          [&](size_t a, size_t b) { return onThe100k[a] > onThe100k[b]; });
        std::printf("%s: slowest scans at 100,000 lines (scan number: ms):", processor ? "processor time" : "elapsed time");
        for (size_t i = 0; i < std::min<size_t>(5, order.size()); ++i) {
            std::printf(" %zu: %.1f", order[i], onThe100k[order[i]] / 1000);
            if (processor)
                std::printf(" (keys %.1f, events %.1f, repaint %.1f, in the kernel %.1f, %.0f pages faulted in, the "
                            "machine probe %.2fx its median)",
                            onLarge.keys[order[i]] / 1000, onLarge.events[order[i]] / 1000,
                            onLarge.repaint[order[i]] / 1000, onLarge.kernel[order[i]] / 1000,
                            onLarge.faults[order[i]], onLarge.probe[order[i]] / median(onLarge.probe));
        }
        if (processor)
            std::printf("; medians: keys %.1f, events %.1f, repaint %.1f, in the kernel %.1f, %.0f pages, the machine "
                        "probe %.2f ms",
                        median(onLarge.keys) / 1000, median(onLarge.events) / 1000, median(onLarge.repaint) / 1000,
                        median(onLarge.kernel) / 1000, median(onLarge.faults), median(onLarge.probe) / 1000);
        std::printf("\n");
        if (!processor)
            reportTarget("scan at 100,000 lines / at 10 lines (elapsed)", largeMedian / smallMedian, 1.2);
    }

    // The machine's own speed taken out: each scan at 100,000 lines against its twin at 10
    // lines, typed key by key in turn with it, relative to the twins' median.
    const double twinMedian = median(onSmall.processor);
    std::vector<double> againstTwin(onLarge.processor.size());
    for (size_t i = 0; i < againstTwin.size(); ++i)
        againstTwin[i] = onLarge.processor[i] * twinMedian / onSmall.processor[i];
    const double steadyMedian = median(againstTwin);
    std::vector<size_t> order(againstTwin.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const size_t shown = std::min<size_t>(5, order.size());
    std::partial_sort(order.begin(), order.begin() + long(shown), order.end(),
                      [&](size_t a, size_t b) { return againstTwin[a] > againstTwin[b]; });
    const size_t slowest = order[0];
    std::printf("processor time against the twin at 10 lines: slowest scan / median: %.2f (99th percentile %.2f); "
                "the slowest (scan number: ms at 100,000 lines, ms of its twin; medians %.1f and %.1f ms):",
                againstTwin[slowest] / steadyMedian, percentile(againstTwin, 0.99) / steadyMedian,
                median(onLarge.processor) / 1000, twinMedian / 1000);
    for (size_t i = 0; i < shown; ++i)
        std::printf(" %zu: %.1f, %.1f", order[i], onLarge.processor[order[i]] / 1000, onSmall.processor[order[i]] / 1000);
    std::printf("\n");
    reportTarget("slowest of the scans at 100,000 lines / their median (processor time, against the twin at 10 "
                 "lines)",
                 againstTwin[slowest] / steadyMedian, 3);
    small->Close(true);
    big->Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool openingOnly = argc > 1 && std::string(argv[1]) == "opening";
    const int count = argc > 1 && !openingOnly ? std::max(10, std::atoi(argv[1])) : 2000;
    if (argc > 2)
        catalogueSize = std::max(1000, std::atoi(argv[2]));
    initResources();
    setMonitorOverride(QRect(0, 0, 1280, 800));
    setEffectsReader([] { return false; });
    Silent silent;
    setCaptureSounds(&silent);

    TSQLiteDataSource &db = company();
    if (openingOnly)
        opening(db, document(db, 20'000));
    else if (!RUNNING_ON_VALGRIND) {
        const int64_t twenty = document(db, 20'000);
        lookups(db);
        opening(db, twenty);
    }
    if (!openingOnly)
        scans(db, count);
    setCaptureSounds(nullptr);
    OEMPRESA->Cerrar(true);
    OEMPRESA.reset();
    return 0;
}
