// The capture form's speed on a catalogue of 1,000,000 articles, each figure beside its
// yardstick in the same run (the machine is shared; ratios measured side by side hold):
//   - a scan (13 keys and Enter, each painted) on a document of 100,000 lines against one
//     of 10 lines, the two typed key by key in turn, and the slowest scan against the
//     median; in processor time that figure is taken against the twin scan at 10 lines, so
//     that a moment in which the machine itself ran slower is not taken for work of the
//     program's. The twins count their scans from different starts (the small document is
//     a new one every 47 scans, the first after 13 scans of its own), so work the program
//     does every so many scans never lands on both; a new small document's window events
//     run outside the timing;
//   - opening a document of 20,000 lines against a raw sqlite3_step over the same query,
//     31 rounds of each in turn, in own time: the fastest of each, the median of the
//     rounds' own ratios, and the slowest round's own ratio against that median;
//   - the article lookup against a bare indexed SELECT of one barcode;
//   - ("enter") what a person sees: a scan from its first key to its line painted, its 13
//     digits and Enter given to the program as the window system gives them, through the
//     scan keeper (and its routing model with the catalogue question) into the form, its line
//     committed and the list painted by the event loop itself (both waited for in a blocking
//     wait), over the scans of one form of 100,000 lines. Judged on the scan's own time: its
//     elapsed time less its thread's wait for a processor as the kernel counts it and the time
//     the machine's host held it (unseen time only where the thread was seen runnable on both
//     sides), plus the processor time of the program's other threads meanwhile beyond the time
//     it did not run (the bench's sampler aside): p99 at most 3 x p50 or 10 ms, whichever is
//     more, no scan over 50 ms, and the median at most 5 x the median of a yardstick run after
//     each scan (a bare lookup, insert and event-loop paint of a form of 10 lines); elapsed
//     printed beside. A scan whose line the picture does not show as it must look (its card
//     changed from the picture before the scan, and drawn) within 500 ms fails the figure.
//
//   capture_speed_bench [scans=2000] [articles=1000000] [--stall=wait|work] [--stall-at=before|after]
//   capture_speed_bench enter [scans=2000] [articles=1000000] [--stall=KIND] [--stall-at=before|after] [--every=N]
//   (KIND: digit, unpainted, helpers, cardleftout, laterefresh, latetyping, helperwait, scansleep, scanlineas)
//   capture_speed_bench opening [articles=1000000] [--stall=opening|openingtwice] [--every=N]
//   capture_speed_bench stalls [scans=2000] [articles=1000000]   (MURVEX_BENCH_PARTS=TEXT: the parts named so)
//
// --stall checks that the figures can show a stall (the kinds are listed at enum Stall). wait or work: every 100th scan of each
// form waits (sleeps) or works (on the processor) 50 ms in its Enter's handling, before the
// form takes it or, with --stall-at=after, right after its line is committed; either must
// turn the Enter figure NOT met, work the twin figure as well. For the Enter figure, every
// 50th scan: digit, a 150 ms sleep in the form's handling of its 7th digit; unpainted, the
// form's updates switched off; helpers, four threads of the program working 100 ms each
// from its first digit. For the opening: opening, a 100 ms sleep in every 2nd opening.
// --every=N makes it every Nth instead. Each must turn its figure NOT met. "stalls" runs the
// Enter figure and the opening unchanged and with each of these stalls in turn, in one
// process (scripts/bench-stalls makes a table of them).
//
// Runs on the display it is given, offscreen without one. Under callgrind (scripts/
// bench-instructions) only the scans run, each scan at 100,000 lines counted on its own.
// "opening" runs only the opening of 20,000 lines; under callgrind (--instr-atstart=no) each
// side of each round is then counted on its own ("opening", "select").
#include "bench/BenchTargets.h"
#include "bench/Callgrind.h"
#include "bench/CatalogueCompany.h"
#include "bench/RunQueue.h"
#include "bench/ThreadSampler.h"
#include "kit/TCardList.h"
#include "kit/TTimer.h"
#include "kit/VirtualKeys.h"
#include "resources/Resources.h"
#include "scanner/ArticleLookup.h"
#include "scanner/CaptureDocument.h"
#include "scanner/Entrada.h"
#include "scanner/LineaEntrada.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/WaveSounds.h"
#include "touch/Monitor.h"
#include "touch/TouchEffects.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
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

// The stall switch: every 100th scan of a form waits or works 50 ms, either before its
// Enter is handled or inside the handling, right after its line is committed.
// The Enter figure's own stalls, each in every 50th scan: a 150 ms sleep in the form's
// handling of the 7th digit (digit); the form's updates switched off for the scan
// (unpainted); four helper threads of the program working 100 ms each from its first digit
// (helpers). And the opening's: a 100 ms sleep in every 2nd opening (opening). --every=N
// sets how often any of them comes. The faults each of the Enter figure's checks is there
// for: the list's paint leaving the scanned line's card out whenever the list holds a
// multiple of 50 lines (cardleftout: the picture check); the list refreshed 150 ms late from
// a timer on every 25th scan (laterefresh) and the keeper's typing 150 ms late from a timer
// at every 50th scan (latetyping): the event loop's own paint and a blocking wait, timed;
// the window's thread waiting for a helper thread that works 100 ms at every 50th scan
// (helperwait: unseen time counted as the program's when it slept); a 30 ms sleep
// (scansleep) or a full scan of Lineas (scanlineas) in every scan: the median against the
// yardstick. And the opening's: its lines read twice in every opening (openingtwice: the
// yardstick of the form's own query).
enum class Stall {
    none, wait, work, digit, unpainted, helpers, opening,
    cardLeftOut, lateRefresh, lateTyping, helperWait, scanSleep, scanLineas, openingTwice
};
enum class StallAt { beforeCommit, afterCommit };
Stall stallKind = Stall::none;
StallAt stallAt = StallAt::beforeCommit;
int stallEvery = 100;
constexpr double stallMs = 50, openingStallMs = 100;

void stallNow()
{
    if (stallKind == Stall::wait) {
        std::this_thread::sleep_for(std::chrono::microseconds(long(stallMs * 1000)));
    } else if (stallKind == Stall::work) {
        const double until = threadMicroseconds() + stallMs * 1000;
        volatile unsigned spin = 0;
        while (threadMicroseconds() < until)
            for (int i = 0; i < 1000; ++i)
                spin = spin + 1;
    }
}

// When the program commits a change to a document's lines: the update hook notes that a
// transaction touched Lineas, the commit hook that it is committing, and the end of the
// statement that committed it (its profile callback, once sqlite3_step has written the
// commit to the log) is the moment the line is committed. A stall armed for the next
// commit runs there, inside the Enter's handling, before the form goes on to paint.
class LineCommits
{
public:
    explicit LineCommits(sqlite3 *db) : m_db(db)
    {
        sqlite3_update_hook(
            db,
            [](void *self, int, const char *, const char *table, sqlite3_int64) {
                if (std::string(table) == "Lineas")
                    static_cast<LineCommits *>(self)->m_touched = true;
            },
            this);
        sqlite3_commit_hook(
            db,
            [](void *self) {
                auto *commits = static_cast<LineCommits *>(self);
                commits->m_committing = commits->m_touched;
                commits->m_touched = false;
                return 0;
            },
            this);
        sqlite3_rollback_hook(db, [](void *self) { static_cast<LineCommits *>(self)->m_touched = false; }, this);
        sqlite3_trace_v2(
            db, SQLITE_TRACE_PROFILE,
            [](unsigned, void *self, void *, void *) {
                auto *commits = static_cast<LineCommits *>(self);
                if (commits->m_committing) {
                    commits->m_committing = false;
                    ++commits->m_count;
                    if (commits->m_stallArmed) {
                        commits->m_stallArmed = false;
                        stallNow();
                    }
                    if (commits->onCommit)
                        commits->onCommit();
                }
                return 0;
            },
            this);
    }
    ~LineCommits()
    {
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    LineCommits(const LineCommits &) = delete;
    LineCommits &operator=(const LineCommits &) = delete;

    int count() const { return m_count; }
    void stallAtNextCommit() { m_stallArmed = true; }
    // Called at each line committed (a waiting event loop is woken by it).
    std::function<void()> onCommit;
    // A stall armed for a commit that never came would go unseen in the figures.
    void checkNoStallLeft() const
    {
        if (m_stallArmed)
            throw std::runtime_error("a stalled scan committed no line");
    }

private:
    sqlite3 *m_db;
    bool m_touched = false, m_committing = false, m_stallArmed = false;
    int m_count = 0;
};

// The company's line commits, watched for the whole run (one set of hooks per connection).
LineCommits *lineCommits = nullptr;

// A form's own count of its scans, from the start it is given; the switch stalls every
// stallEvery-th of them.
class ScanCount
{
public:
    explicit ScanCount(int start) : m_count(start) {}
    bool next() { return ++m_count % stallEvery == 0 && stallKind != Stall::none; }

private:
    int m_count;
};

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
    void enter(bool stalled = false)
    {
        step([&] {
            if (stalled && stallAt == StallAt::beforeCommit)
                stallNow();
            if (stalled && stallAt == StallAt::afterCommit)
                lineCommits->stallAtNextCommit();
            m_form.FormKeyDown(Vk::Return, Qt::NoModifier);
        });
        lineCommits->checkNoStallLeft();
    }

    void finish(double probe)
    {
        // Nothing of the program's may raise a form between the scans (see openForm).
        if (m_form.oTimer1->lEnabled())
            throw std::runtime_error("the capture form's raising timer runs again");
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
void scan(TEntrada &form, const std::string &code, ScanTimes &times, bool stalled = false)
{
    ScanInProgress scan(form, times);
    for (char c : code)
        scan.key(c);
    scan.enter(stalled);
    scan.finish(probeMicroseconds());
}

// Two scans typed key by key in turn, one into each form: whatever slows the machine
// itself for a moment (its neighbours, the load beside the bench) slows both alike, while
// work that only one of the forms does shows in that one alone.
void twinScans(TEntrada &first, const std::string &firstCode, ScanTimes &firstTimes, bool firstStalled,
               TEntrada &second, const std::string &secondCode, ScanTimes &secondTimes, bool secondStalled)
{
    ScanInProgress one(first, firstTimes), other(second, secondTimes);
    for (size_t i = 0; i < std::max(firstCode.size(), secondCode.size()); ++i) {
        if (i < firstCode.size())
            one.key(firstCode[i]);
        if (i < secondCode.size())
            other.key(secondCode[i]);
    }
    one.enter(firstStalled);
    other.enter(secondStalled);
    const double probe = probeMicroseconds();
    one.finish(probe);
    other.finish(probe);
}

TEntrada *openForm(int64_t number)
{
    auto *form = new TEntrada(nullptr);
    form->Load(number);
    // The program never has two capture forms open: each would raise itself over the other
    // every few seconds, repainting both, which a person's one form never does. The timer
    // starts again whenever a form is activated, so it is stopped after every activation.
    const auto activate = form->OnActivate;
    form->OnActivate = [activate, form](TForm *activated) {
        if (activate)
            activate(activated);
        form->oTimer1->Stop();
    };
    form->Show();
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

// The opening's yardstick: the form's own query (its columns, no more) run with sqlite3_step
// alone, every cell read as the column's own type and nothing built of it. Answers the rows.
size_t rawStep(TSQLiteDataSource &db, int64_t number)
{
    sqlite3_stmt *select = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), TCaptureDocument::OpenLinesSql().c_str(), -1, &select, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.Handle()));
    sqlite3_bind_int64(select, 1, number);
    size_t rows = 0;
    volatile double sink = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        ++rows;
        for (int c = 0, columns = sqlite3_column_count(select); c < columns; ++c) {
            switch (sqlite3_column_type(select, c)) {
            case SQLITE_INTEGER:
                sink = sink + double(sqlite3_column_int64(select, c));
                break;
            case SQLITE_FLOAT:
                sink = sink + sqlite3_column_double(select, c);
                break;
            case SQLITE_TEXT:
                sink = sink + double(*sqlite3_column_text(select, c)) + double(sqlite3_column_bytes(select, c));
                break;
            case SQLITE_BLOB:
                sink = sink + double(sqlite3_column_bytes(select, c));
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(select);
    return rows;
}

// Opening a document of 20,000 lines against the yardstick of a raw sqlite3_step over the
// same query, in turns, 31 rounds of each; each side's own time (elapsed less its wait for a
// processor). Judged on the fastest round of each side, on the median of the rounds' own
// ratios, and on the slowest round's own ratio against that median: an opening that stalls
// now and then shows in the last two, which the fastest round alone never would.
void opening(TSQLiteDataSource &db, int64_t number)
{
    TEntrada *form = openForm(number);
    std::vector<double> opened, selected, ratios;
    constexpr int roundCount = 31;
    const auto ownMs = [](Clock::time_point start, double queuedBefore) {
        const double waited = queuedBefore < 0 ? 0 : runQueueMicroseconds() - queuedBefore;
        return (microseconds(start) - waited) / 1000;
    };
    for (int round = 0; round < roundCount; ++round) {
        double load = 0, plain = 0;
        size_t selectedRows = 0;
        const bool stalled = (stallKind == Stall::opening || stallKind == Stall::openingTwice) &&
                             (round + 1) % stallEvery == 0;
        const auto openIt = [&] {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            const double queued = runQueueMicroseconds();
            const auto start = Clock::now();
            form->Load(number);
            if (stalled && stallKind == Stall::openingTwice)
                form->Load(number);
            else if (stalled)
                std::this_thread::sleep_for(std::chrono::microseconds(long(openingStallMs * 1000)));
            paint(*form);
            load = ownMs(start, queued);
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("opening");
        };
        const auto selectIt = [&] {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            const double queued = runQueueMicroseconds();
            const auto start = Clock::now();
            selectedRows = rawStep(db, number);
            plain = ownMs(start, queued);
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
    // A busy machine only ever adds to a round, and by a different amount each time: the
    // fastest round of each side is the nearest to its own work. Each round's own ratio
    // meets the machine as both its sides did, so the slowest of them against their median
    // shows an opening that stalls now and then, where the slowest opening against the
    // fastest also moves with the machine's speed from round to round (it is printed).
    const double fastestOpening = *std::min_element(opened.begin(), opened.end()),
                 slowestOpening = *std::max_element(opened.begin(), opened.end()),
                 fastestSelect = *std::min_element(selected.begin(), selected.end()),
                 slowestRatio = *std::max_element(ratios.begin(), ratios.end());
    std::printf("opening %zu lines (read and first screen painted), own time: %.1f ms fastest, %.1f ms median, %.1f "
                "ms slowest; a raw sqlite3_step over the same query: %.1f ms fastest, %.1f ms median; ratio of the "
                "fastest %.2f (%d rounds each; the rounds' own ratios: median %.2f, spread %.2f-%.2f)\n",
                form->oKeypad().aData.size(), fastestOpening, median(opened), slowestOpening, fastestSelect,
                median(selected), fastestOpening / fastestSelect, roundCount, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    reportTarget("opening 20,000 lines / a raw sqlite3_step over the same query (the fastest of each)",
                 fastestOpening / fastestSelect, 1.5);
    reportTarget("opening 20,000 lines / a raw sqlite3_step over the same query (median of the rounds' own ratios)",
                 median(ratios), 1.5);
    std::printf("the slowest opening / the fastest: %.2f; the slowest round's own ratio / their median: %.2f\n",
                slowestOpening / fastestOpening, slowestRatio / median(ratios));
    reportTarget("opening 20,000 lines: the slowest round's own ratio / the median of the rounds' own ratios",
                 slowestRatio / median(ratios), 3);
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
    // Each form counts its own scans, from a different start: the small one's first document
    // takes 13 scans before the twins begin, and each small document takes 47.
    ScanCount largeCount(0), smallCount(0);
    constexpr int smallDocumentScans = 47, smallHeadStart = 13;
    int smallScans = 0;
    CALLGRIND_START_INSTRUMENTATION;
    int64_t smallDocument = 0;
    // A new small document closes one window and shows another. The events that brings
    // (the close, the other form activated and exposed, deferred deletes) and the repaint of
    // both forms run here, outside the timing: the bench's own window work is not a scan's.
    const auto renewSmall = [&] {
        if (small)
            small->Close(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        smallDocument = document(db, 10);
        small = openForm(smallDocument);
        smallScans = 0;
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (TEntrada *form : {big, small}) {
            form->repaint();
            paint(*form);
        }
    };
    std::vector<size_t> afterRenewal;
    renewSmall();
    for (ScanTimes warmUp; smallScans < smallHeadStart; ++smallScans)
        scan(*small, catalogueBarcode(pick(random)), warmUp, smallCount.next());
    for (int i = 0; i < count; ++i) {
        if (smallScans == smallDocumentScans) {
            renewSmall();
            afterRenewal.push_back(size_t(i));
        }
        ++smallScans;
        // Scans in turn: a new article, then one already on the document (a merge).
        const bool merge = i % 2 == 1;
        const int line = pickLine(random);
        const int fresh = pick(random);
        const std::string onBig = catalogueBarcode(merge ? articleOfLine(int(large), line) : fresh),
                          onTheSmall = catalogueBarcode(merge ? articleOfLine(int(smallDocument), line) : fresh);
        const bool bigStalls = largeCount.next(), smallStalls = smallCount.next();
        if (RUNNING_ON_VALGRIND) {
            CALLGRIND_ZERO_STATS;
            scan(*big, onBig, onLarge, bigStalls);
            CALLGRIND_DUMP_STATS_AT("scan at 100,000 lines");
            scan(*small, onTheSmall, onSmall, smallStalls);
        } else {
            twinScans(*big, onBig, onLarge, bigStalls, *small, onTheSmall, onSmall, smallStalls);
        }
    }
    // Whether a renewal still leaks into the scans after it.
    std::vector<double> bigAfter, smallAfter;
    for (size_t i : afterRenewal) {
        bigAfter.push_back(onLarge.events[i]);
        smallAfter.push_back(onSmall.events[i]);
    }
    std::printf("processor time in events per scan: %.2f ms at 100,000 lines, %.2f ms at 10 lines (medians); in the "
                "first scans after each of the %zu new small documents: %.2f ms and %.2f ms (medians), at most %.2f "
                "ms and %.2f ms\n",
                median(onLarge.events) / 1000, median(onSmall.events) / 1000, afterRenewal.size(),
                median(bigAfter) / 1000, median(smallAfter) / 1000,
                bigAfter.empty() ? 0 : *std::max_element(bigAfter.begin(), bigAfter.end()) / 1000,
                smallAfter.empty() ? 0 : *std::max_element(smallAfter.begin(), smallAfter.end()) / 1000);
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

// The processor time of the whole process (every thread of the program's).
double processMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

void workOnTheProcessor(double ms)
{
    const double until = threadMicroseconds() + ms * 1000;
    volatile unsigned spin = 0;
    while (threadMicroseconds() < until)
        for (int k = 0; k < 1000; ++k)
            spin = spin + 1;
}

// The stalls that the switch puts into the form's own handling of a scan's keys, as the
// keeper types them into it: a sleep in its 7th digit, or a wait there for a helper thread;
// helper threads of the program, started at its first digit, that work on the processor; a
// wait or work in its Enter's handling, a sleep or a full scan of the document lines there,
// or the Enter handed on 150 ms later from a timer.
class FormStalls
{
public:
    FormStalls(TEntrada &form, TSQLiteDataSource &db)
        : m_form(form), m_db(db), m_char(form.OnChar), m_keyDown(form.OnKeyDown)
    {
        form.OnChar = [this](TForm *typedInto, char character) {
            if (m_armed && ++m_digits == 1 && stallKind == Stall::helpers)
                startHelpers();
            if (m_armed && m_digits == 7 && stallKind == Stall::digit)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (m_armed && m_digits == 7 && stallKind == Stall::helperWait)
                std::thread([] { workOnTheProcessor(helperMs); }).join();
            m_char(typedInto, character);
        };
        form.OnKeyDown = [this](TForm *typedInto, int key, Qt::KeyboardModifiers modifiers) {
            if (m_armed && key == Vk::Return) {
                if (stallAt == StallAt::beforeCommit)
                    stallNow();
                if (stallKind == Stall::scanSleep)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                if (stallKind == Stall::scanLineas)
                    fullScanOfLines();
                if (stallKind == Stall::lateTyping) {
                    m_armed = false;
                    QTimer::singleShot(150, &m_context, [this, typedInto, key, modifiers] {
                        m_keyDown(typedInto, key, modifiers);
                    });
                    return true;
                }
            }
            return m_keyDown(typedInto, key, modifiers);
        };
    }
    ~FormStalls()
    {
        joinHelpers();
        if (!m_alive)
            return;  // the form is gone
        m_form.OnChar = m_char;
        m_form.OnKeyDown = m_keyDown;
    }
    FormStalls(const FormStalls &) = delete;
    FormStalls &operator=(const FormStalls &) = delete;

    // The next scan stalls (or not).
    void arm(bool stalled)
    {
        m_armed = stalled;
        m_digits = 0;
        if (stalled)
            joinHelpers();  // the last stall's helpers, left to work on as long as they would
    }

private:
    static constexpr int helperCount = 4;
    static constexpr double helperMs = 100;

    void startHelpers()
    {
        for (int i = 0; i < helperCount; ++i)
            m_helpers.emplace_back([] { workOnTheProcessor(helperMs); });
    }
    void joinHelpers()
    {
        for (std::thread &helper : m_helpers)
            helper.join();
        m_helpers.clear();
    }
    // Every line of every document read: no index answers it.
    void fullScanOfLines()
    {
        sqlite3_exec(m_db.Handle(), "SELECT count(*) FROM Lineas WHERE Importe < 0", nullptr, nullptr, nullptr);
    }

    TEntrada &m_form;
    QPointer<TEntrada> m_alive{&m_form};
    TSQLiteDataSource &m_db;
    std::function<void(TForm *, char)> m_char;
    std::function<bool(TForm *, int, Qt::KeyboardModifiers)> m_keyDown;
    QObject m_context;  // the late Enter's timer goes with the stalls
    bool m_armed = false;
    int m_digits = 0;
    std::vector<std::thread> m_helpers;
};

// A keyboard-wedge scanner: the keys of a code and its Enter, stamped by the window system's
// clock a few milliseconds apart, given to the program as the window system gives them, to
// the widget that holds the keyboard. The scan keeper (installed on the application) takes
// them there, holds the digits and types the whole scan into the capture form at its Enter.
class WedgeScanner
{
public:
    void scan(QWidget *receiver, const std::string &code)
    {
        for (char c : code) {
            press(receiver, Qt::Key_0 + (c - '0'), QString(QChar(c)));
            QCoreApplication::processEvents();
        }
        press(receiver, Qt::Key_Return, QStringLiteral("\r"));
        m_stamp += betweenScansMs;
    }

private:
    static constexpr qulonglong keyMs = 4, betweenScansMs = 400;

    void press(QWidget *receiver, int key, const QString &text)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(m_stamp);
            QApplication::sendEvent(receiver, &event);
        }
        m_stamp += keyMs;
    }

    qulonglong m_stamp = 10'000'000;
};

// Runs the event loop until done() holds or guardMs passed, waiting for events in the
// event dispatcher (a blocking wait, as the program's own loop waits), not in a loop of
// processEvents calls; wake() ends each wait for done() to be asked again. Answers done().
class BlockingWait
{
public:
    bool until(const std::function<bool()> &done, double guardMs)
    {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(std::max(1, int(guardMs)));
        m_loop = &loop;
        while (!done() && guard.isActive())
            loop.exec();
        m_loop = nullptr;
        return done();
    }
    void wake()
    {
        if (m_loop)
            m_loop->quit();
    }

private:
    QEventLoop *m_loop = nullptr;
};

// The list's paints by the event loop, seen by an event filter on its viewport: each paint
// counted as it ends. With leaveCurrentCardOut (a switch's fault) the paint leaves the current
// card out, as background, whenever the list holds a multiple of 50 lines.
class PaintWatch : public QObject
{
public:
    PaintWatch(TCardList &list, BlockingWait &wait) : m_list(list), m_view(list.viewport()), m_wait(wait)
    {
        m_view->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        if (m_view)
            m_view->removeEventFilter(this);
    }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    int paints() const { return m_paints; }
    bool leaveCurrentCardOut = false;
    std::function<size_t()> lineCount;  // the lines the list holds

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::Paint || m_inside)
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(m_view, event);
        m_inside = false;
        if (leaveCurrentCardOut && lineCount && lineCount() % 50 == 0 && m_list.nIndex() > 0) {
            QPainter painter(m_view);
            painter.fillRect(m_list.cardRect(m_list.nIndex()), m_view->palette().color(m_view->backgroundRole()));
        }
        ++m_paints;
        m_wait.wake();
        return true;
    }

private:
    TCardList &m_list;
    QPointer<QWidget> m_view;  // the form may be gone first
    BlockingWait &m_wait;
    int m_paints = 0;
    bool m_inside = false;
};

// The list as it was painted (the window's picture, as the screen shows it).
QImage shownList(TEntrada &form)
{
    QWidget *view = form.oLineas->viewport();
    const QPoint at = view->mapTo(&form, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId(), at.x(), at.y(), view->width(), view->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the picture shows the scanned line as it must look: the line of the scanned code
// is the form's current one, and its card in the picture differs from that place in the
// picture before the scan (a new card, or its quantity) and is drawn (one colour all over is
// a card left out: a card shows its texts). Never a fresh paint to compare with: a list that
// leaves the line out would agree with itself.
bool lineShown(TEntrada &form, const std::string &code, const QImage &before)
{
    const LineaEntrada *line = form.oKeypad().current();
    if (!line || line->CBarras != code || form.oLineas->nIndex() < 1)
        return false;
    const QImage now = shownList(form);
    if (now.isNull())
        return false;
    const QRect card = form.oLineas->cardRect(form.oLineas->nIndex()).intersected(now.rect());
    if (card.height() < 4 || card.width() < 4)
        return false;
    const QImage shown = now.copy(card);
    if (before.size() == now.size() && before.copy(card) == shown)
        return false;
    const QRgb first = shown.pixel(0, 0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != first)
                return true;
    return false;
}

// What the scan figure reads of the clocks at a moment: elapsed, this thread's processor
// time and wait for a processor, the whole process's processor time and the sampler's.
struct Reading
{
    Clock::time_point at;
    double processor = 0, queued = 0, process = 0, sampler = 0;
    rusage usage{};

    static Reading now(const ThreadSampler &sampler)
    {
        Reading reading;
        getrusage(RUSAGE_THREAD, &reading.usage);
        reading.queued = runQueueMicroseconds();
        reading.processor = threadMicroseconds();
        reading.process = processMicroseconds();
        reading.sampler = sampler.cpuMs();
        reading.at = Clock::now();
        return reading;
    }
};

// The own time from one reading to another: elapsed less the wait for a processor and the
// time the machine held the thread, plus the processor time of the program's other threads
// beyond the time the thread did not run (it may have waited for them, and that wait is in
// its elapsed time already). Also gives the parts.
struct OwnTime
{
    double elapsed = 0, own = 0, processor = 0, others = 0, queued = 0, held = 0;

    OwnTime(const Reading &from, const Reading &to, const ThreadSampler &sampler)
    {
        elapsed = std::chrono::duration<double, std::micro>(to.at - from.at).count();
        processor = to.processor - from.processor;
        others = std::max(0.0, to.process - from.process - processor - (to.sampler - from.sampler) * 1000);
        queued = from.queued < 0 ? 0 : to.queued - from.queued;
        held = sampler.machineMs(from.at, to.at, processor / 1000, queued / 1000) * 1000;
        const double notRunning = std::max(0.0, elapsed - processor - queued - held);
        own = elapsed - queued - held + std::max(0.0, others - notRunning);
    }
};

// The median's yardstick, in the same run: what any scan must do at least, bare: the
// article's row looked up by its barcode with a prepared statement, a line inserted into a
// document of 10 lines with another (committed on its own, as a scan's line is), and the list
// of a form of 10 lines painted by the event loop. Each scan is followed by one, outside the
// scan's timing.
class Yardstick
{
public:
    Yardstick(TSQLiteDataSource &db, TEntrada &form, int64_t document, BlockingWait &wait)
        : m_db(db), m_form(form), m_document(document), m_wait(wait), m_watch(*form.oLineas, wait)
    {
        prepare(&m_lookup, "SELECT Codigo, CBarras, Nombre, Stock, Precio1, Baja FROM Articulos WHERE CBarras=?");
        prepare(&m_insert, "INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,"
                           "Estado,Variacion,FechaIni,HoraIni,StockIni) VALUES(?,?,'2026-12-14','10:00',?,?,1,?,?,'',"
                           "'','2026-12-14','10:00',0)");
        prepare(&m_remove, "DELETE FROM Lineas WHERE Numero=? AND NLinea=?");
    }
    ~Yardstick()
    {
        sqlite3_finalize(m_lookup);
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_remove);
    }
    Yardstick(const Yardstick &) = delete;
    Yardstick &operator=(const Yardstick &) = delete;

    // One bare scan of the code; answers its own time, us.
    double run(const std::string &code, const ThreadSampler &sampler)
    {
        const Reading start = Reading::now(sampler);
        sqlite3_bind_text(m_lookup, 1, code.data(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(m_lookup) != SQLITE_ROW)
            throw std::runtime_error("the yardstick's article was not found");
        const std::string article = reinterpret_cast<const char *>(sqlite3_column_text(m_lookup, 0));
        const double price = sqlite3_column_double(m_lookup, 4);
        sqlite3_reset(m_lookup);
        sqlite3_bind_int64(m_insert, 1, m_document);
        sqlite3_bind_int(m_insert, 2, 11);
        sqlite3_bind_text(m_insert, 3, article.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 4, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_insert, 5, price);
        sqlite3_bind_double(m_insert, 6, price);
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db.Handle()));
        sqlite3_reset(m_insert);
        const int painted = m_watch.paints();
        m_form.oLineas->viewport()->update();
        if (!m_wait.until([&] { return m_watch.paints() != painted; }, paintGuardMs))
            throw std::runtime_error("the yardstick's form was not painted");
        const Reading end = Reading::now(sampler);
        // Outside the timing: the document back to its 10 lines.
        sqlite3_bind_int64(m_remove, 1, m_document);
        sqlite3_bind_int(m_remove, 2, 11);
        sqlite3_step(m_remove);
        sqlite3_reset(m_remove);
        return OwnTime(start, end, sampler).own;
    }

    static constexpr double paintGuardMs = 500;

private:
    void prepare(sqlite3_stmt **statement, const char *sql)
    {
        if (sqlite3_prepare_v2(m_db.Handle(), sql, -1, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db.Handle()));
    }

    TSQLiteDataSource &m_db;
    TEntrada &m_form;
    int64_t m_document;
    BlockingWait &m_wait;
    PaintWatch m_watch;
    sqlite3_stmt *m_lookup = nullptr, *m_insert = nullptr, *m_remove = nullptr;
};

// What a person sees: a scan, from its first key to its line painted, its 13 digits and Enter
// given to the program as the window system gives them, taken by the scan keeper (with the
// routing model and its catalogue question) and typed into the form, then the line committed
// (waited for in the event loop, blocking) and the list painted by the event loop itself,
// until the picture shows the scanned line as it must look (lineShown); on one form of
// 100,000 lines, with a form of 10 lines beside it for the yardstick. The scanner's own pace
// is not in it: the keys come as soon as the program has handled the one before. Judged on
// the scan's own time (OwnTime): its elapsed time less the time its thread waited in the
// kernel's run queue for a processor and the time the machine's host held its processor
// (ThreadSampler), both the machine's doing; plus the processor time of the program's other
// threads meanwhile, which on the kiosk's few cores is taken from the window's thread. A wait
// of the program's own (a sleep, a lock, the disk, a timer) stays in its own time. A scan
// whose line the picture does not show within 10 times the figure's limit is not painted, and
// fails the figure however quick. The median is judged against the yardstick's, scan by scan
// in turn: a cost added to every scan raises the scans' median, not the yardstick's.
void enterToPaint(TSQLiteDataSource &db, int count)
{
    constexpr double seenMs = 50, slackMs = 10, paintGuardMs = 10 * seenMs, yardstickRatio = 5;
    // The yardstick's form first: the form of the scans is opened last, and is the active one.
    TEntrada *small = openForm(document(db, 10));
    const int64_t large = document(db, 100'000);
    TEntrada *form = openForm(large);
    // As the main window opens a capture form: the form that scans belong to.
    ScanKeeper &keeper = ScanKeeper::instance();
    keeper.setTarget(form, [form] { return form->takesKeys(); });
    BlockingWait wait;
    std::vector<std::vector<ScanKeeper::RefusedCode>> refused;
    keeper.onRefused = [&](const std::vector<ScanKeeper::RefusedCode> &codes) {
        refused.push_back(codes);
        wait.wake();
    };
    lineCommits->onCommit = [&] { wait.wake(); };
    FormStalls stalls(*form, db);
    PaintWatch paints(*form->oLineas, wait);
    paints.leaveCurrentCardOut = stallKind == Stall::cardLeftOut;
    paints.lineCount = [form] { return form->oKeypad().aData.size(); };
    Yardstick yardstick(db, *small, small->nDoc(), wait);
    WedgeScanner scanner;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    std::uniform_int_distribution<int> pickLine(0, 99'999);
    ScanCount scans(0);
    std::vector<double> elapsed, own, queued, processor, helpers, kernel, faults, machine, bare;
    std::vector<size_t> unpainted;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    // This machine's virtual processors are now and then held by their host for tens of
    // milliseconds: the window's thread then sleeps past its own time-out, is seen running
    // without getting processor time, or is not seen at all because the sampler, ahead of
    // every ordinary thread, could not run either. The sampler tells that time, the
    // machine's, apart.
    const ThreadSampler sampler;
    std::printf("sampler: %s\n", sampler.priorityText());
    for (int i = 0; i < count; ++i) {
        const bool merge = i % 2 == 1;
        const std::string code = catalogueBarcode(merge ? articleOfLine(int(large), pickLine(random)) : pick(random));
        const bool stalled = scans.next();
        stalls.arm(stalled && stallKind != Stall::unpainted && stallKind != Stall::lateRefresh);
        if (stalled && stallKind == Stall::unpainted)
            form->setUpdatesEnabled(false);
        if (stalled && stallKind == Stall::lateRefresh) {
            QWidget *view = form->oLineas->viewport();
            view->setUpdatesEnabled(false);
            QTimer::singleShot(150, view, [view] { view->setUpdatesEnabled(true); });
        }
        if (stalled && stallAt == StallAt::afterCommit && (stallKind == Stall::wait || stallKind == Stall::work))
            lineCommits->stallAtNextCommit();
        QWidget *receiver = form->focusWidget() ? form->focusWidget() : form;
        const int committed = lineCommits->count();
        const QImage before = shownList(*form);
        const Reading start = Reading::now(sampler);
        scanner.scan(receiver, code);
        // The keeper types the scan at its Enter; should the line ever come later, the
        // figure waits on for it in the event loop, blocking.
        if (!wait.until([&] { return lineCommits->count() != committed || !refused.empty(); }, 10e3)) {
            throw std::runtime_error("a scan's line was not committed within 10 s");
        }
        if (!refused.empty())
            throw std::runtime_error("the keeper refused a scan: " + refused.front().front().code.toStdString());
        // Then the event loop's own paints, until the picture shows the line.
        Reading end = Reading::now(sampler);
        int paintsSeen = paints.paints();
        bool shown = false;
        const auto painted = Clock::now();
        for (;;) {
            if (paints.paints() != paintsSeen) {
                end = Reading::now(sampler);
                paintsSeen = paints.paints();
                if ((shown = lineShown(*form, code, before)))
                    break;
            } else if (lineShown(*form, code, before)) {
                // Painted within the Enter's own handling.
                shown = true;
                break;
            }
            const double left = paintGuardMs - std::chrono::duration<double, std::milli>(Clock::now() - painted).count();
            if (left <= 0 || !wait.until([&] { return paints.paints() != paintsSeen; }, left))
                break;
        }
        if (!shown) {
            end = Reading::now(sampler);
            unpainted.push_back(size_t(i));
        }
        const OwnTime time(start, end, sampler);
        lineCommits->checkNoStallLeft();
        elapsed.push_back(time.elapsed);
        processor.push_back(time.processor);
        helpers.push_back(time.others);
        queued.push_back(time.queued);
        machine.push_back(time.held);
        own.push_back(time.own);
        spans.emplace_back(start.at, end.at);
        kernel.push_back(kernelMicroseconds(end.usage) - kernelMicroseconds(start.usage));
        faults.push_back(double(end.usage.ru_minflt - start.usage.ru_minflt + end.usage.ru_majflt -
                                start.usage.ru_majflt));
        // A stall that kept the list from painting ends here, outside the timing.
        form->setUpdatesEnabled(true);
        form->oLineas->viewport()->setUpdatesEnabled(true);
        QCoreApplication::processEvents();
        if (form->oTimer1->lEnabled() || small->oTimer1->lEnabled())
            throw std::runtime_error("the capture form's raising timer runs again");
        bare.push_back(yardstick.run(catalogueBarcode(pick(random)), sampler));
    }
    stalls.arm(false);
    lineCommits->onCommit = nullptr;
    const auto worst = [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); };
    const double p50 = percentile(own, 0.5), p99 = percentile(own, 0.99), most = worst(own),
                 bareMedian = percentile(bare, 0.5);
    const long over = std::count_if(own.begin(), own.end(), [&](double t) { return t > seenMs * 1000; });
    std::printf("a scan (13 digits and Enter through the scan keeper) to its line painted, %zu scans at %zu lines "
                "(one form of scans in the process): the scan's own time p50 %.2f ms, p99 %.2f ms, max %.2f ms, %ld "
                "over %.0f ms; elapsed p50 %.2f ms, p99 %.2f ms, max %.2f ms; the program's other threads on a "
                "processor meanwhile: max %.2f ms; held by the machine: max %.2f ms, in %ld scans (own time = "
                "elapsed less the wait for a processor%s and the time the machine held the thread, plus the other "
                "threads' processor time)\n",
                elapsed.size(), form->oKeypad().aData.size(), p50 / 1000, p99 / 1000, most / 1000, over, seenMs,
                percentile(elapsed, 0.5) / 1000, percentile(elapsed, 0.99) / 1000, worst(elapsed) / 1000,
                worst(helpers) / 1000, worst(machine) / 1000,
                long(std::count_if(machine.begin(), machine.end(), [](double t) { return t > 1000; })),
                runQueueMicroseconds() < 0 ? ", which this kernel does not tell" : "");
    std::printf("the yardstick (a bare lookup, insert and event-loop paint of a form of 10 lines, after each scan): "
                "own time p50 %.2f ms, p99 %.2f ms; the scans' median / the yardstick's: %.2f\n",
                bareMedian / 1000, percentile(bare, 0.99) / 1000, p50 / bareMedian);
    std::vector<size_t> order(own.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const size_t shownCount = std::min<size_t>(8, order.size());
    std::partial_sort(order.begin(), order.begin() + long(shownCount), order.end(),
                      [&](size_t a, size_t b) { return own[a] > own[b]; });
    std::printf("the slowest in own time (scan number: own ms, elapsed ms, of which waiting for a processor, "
                "processor time ms, other threads' ms, held by the machine ms; kernel ms and pages faulted in; "
                "medians %.2f, %.2f, %.2f, %.2f, %.2f; %.2f, %.0f):",
                p50 / 1000, percentile(elapsed, 0.5) / 1000, percentile(queued, 0.5) / 1000,
                percentile(processor, 0.5) / 1000, percentile(helpers, 0.5) / 1000, median(kernel) / 1000,
                median(faults));
    for (size_t k = 0; k < shownCount; ++k) {
        const size_t i = order[k];
        std::printf(" %zu%s: %.1f, %.1f, %.1f, %.1f, %.1f, %.1f; %.1f, %.0f", i, i % 2 ? " (merge)" : "",
                    own[i] / 1000, elapsed[i] / 1000, queued[i] / 1000, processor[i] / 1000, helpers[i] / 1000,
                    machine[i] / 1000, kernel[i] / 1000, faults[i]);
        // What the window's thread did when it did not run, as sampled.
        for (const auto &[doing, ms] : sampler.between(spans[i].first, spans[i].second))
            if (doing != "running" && ms >= 1)
                std::printf(" [%s %.1f ms]", doing.c_str(), ms);
    }
    std::vector<double> fresh, merged;
    for (size_t i = 0; i < own.size(); ++i)
        (i % 2 ? merged : fresh).push_back(own[i]);
    std::printf("\nown time of new lines: p50 %.2f ms, p99 %.2f ms; of merges into a line: p50 %.2f ms, p99 %.2f ms\n",
                percentile(fresh, 0.5) / 1000, percentile(fresh, 0.99) / 1000, percentile(merged, 0.5) / 1000,
                percentile(merged, 0.99) / 1000);
    std::printf("scans whose line was not in the picture painted after them: %zu", unpainted.size());
    for (size_t k = 0; k < std::min<size_t>(8, unpainted.size()); ++k)
        std::printf("%s%zu", k ? ", " : " (scan number: ", unpainted[k]);
    std::printf("%s\n", unpainted.empty() ? "" : unpainted.size() > 8 ? ", ...)" : ")");
    // A scheduler's slice or two is not the program's: the spread is allowed 10 ms at least.
    reportTarget("a scan to its line painted at 100,000 lines, the scan's own time: p99, ms (limit 3 x p50 or 10 ms, "
                 "whichever is more)",
                 p99 / 1000, std::max(3 * p50 / 1000, slackMs));
    reportTarget("a scan to its line painted at 100,000 lines, the scan's own time: scans over 50 ms", double(over),
                 0);
    reportTarget("a scan to its line painted at 100,000 lines: scans whose line was not in the painted picture",
                 double(unpainted.size()), 0);
    reportTarget("a scan to its line painted at 100,000 lines: median own time / the yardstick's median (a bare "
                 "lookup, insert and paint of a form of 10 lines)",
                 p50 / bareMedian, yardstickRatio);
    keeper.onRefused = nullptr;
    form->Close(true);
    small->Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Enter figure and the opening, each unchanged and then with each of its stalls, one
// after the other in this process on one catalogue: "-- NAME [check: WORDS]" heads each
// part's figures, WORDS a part of the name of the target that the stall must fail.
template <typename Watching>
void eachStall(TSQLiteDataSource &db, int count, const Watching &watchingCommits)
{
    const struct
    {
        const char *name;
        Stall kind;
        int every;
        const char *check;
    } parts[] = {
        {"enter, unchanged", Stall::none, 50, ""},
        {"enter, 150 ms sleep in the 7th digit of every 50th scan", Stall::digit, 50, "over 50 ms"},
        {"enter, updates off for every 50th line", Stall::unpainted, 50, "not in the painted picture"},
        {"enter, the paint leaves the scanned line's card out whenever the list holds a multiple of 50 lines",
         Stall::cardLeftOut, 50, "not in the painted picture"},
        {"enter, the list refreshed 150 ms late from a timer on every 25th scan", Stall::lateRefresh, 25,
         "over 50 ms"},
        {"enter, the keeper's typing 150 ms late from a timer at every 50th scan", Stall::lateTyping, 50,
         "over 50 ms"},
        {"enter, four helper threads working 100 ms at every 50th scan", Stall::helpers, 50, "over 50 ms"},
        {"enter, the window's thread waits for a helper thread working 100 ms at every 50th scan", Stall::helperWait,
         50, "over 50 ms"},
        {"enter, a 30 ms sleep in every scan", Stall::scanSleep, 1, "yardstick"},
        {"enter, a full scan of Lineas in every scan", Stall::scanLineas, 1, "yardstick"},
        {"opening, unchanged", Stall::none, 2, ""},
        {"opening, 100 ms stall in every 2nd", Stall::opening, 2, "median of the rounds' own ratios"},
        {"opening, 100 ms stall in every 3rd", Stall::opening, 3, "slowest round"},
        {"opening, its lines read twice in every opening", Stall::openingTwice, 1, "fastest of each"},
    };
    const char *only = std::getenv("MURVEX_BENCH_PARTS");
    const int64_t twenty = document(db, 20'000);
    for (const auto &part : parts) {
        if (only && *only && std::string(part.name).find(only) == std::string::npos)
            continue;
        stallKind = part.kind;
        stallEvery = part.every;
        stallAt = StallAt::beforeCommit;
        std::printf("-- %s [check: %s]\n", part.name, part.check);
        if (std::string(part.name).rfind("enter", 0) == 0)
            watchingCommits([&] { enterToPaint(db, count); });
        else
            opening(db, twenty);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> words;
    int every = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--stall=wait")
            stallKind = Stall::wait;
        else if (word == "--stall=work")
            stallKind = Stall::work;
        else if (word == "--stall=digit")
            stallKind = Stall::digit;
        else if (word == "--stall=unpainted")
            stallKind = Stall::unpainted;
        else if (word == "--stall=helpers")
            stallKind = Stall::helpers;
        else if (word == "--stall=opening")
            stallKind = Stall::opening;
        else if (word == "--stall=cardleftout")
            stallKind = Stall::cardLeftOut;
        else if (word == "--stall=laterefresh")
            stallKind = Stall::lateRefresh;
        else if (word == "--stall=latetyping")
            stallKind = Stall::lateTyping;
        else if (word == "--stall=helperwait")
            stallKind = Stall::helperWait;
        else if (word == "--stall=scansleep")
            stallKind = Stall::scanSleep;
        else if (word == "--stall=scanlineas")
            stallKind = Stall::scanLineas;
        else if (word == "--stall=openingtwice")
            stallKind = Stall::openingTwice;
        else if (word.rfind("--every=", 0) == 0)
            every = std::max(1, std::atoi(word.c_str() + 8));
        else if (word == "--stall-at=before")
            stallAt = StallAt::beforeCommit;
        else if (word == "--stall-at=after")
            stallAt = StallAt::afterCommit;
        else if (word.rfind("--", 0) == 0) {
            std::fprintf(stderr, "unknown option %s\n", word.c_str());
            return 2;
        } else
            words.push_back(word);
    }
    const std::string mode =
        !words.empty() && (words[0] == "opening" || words[0] == "enter" || words[0] == "stalls") ? words[0] : "";
    if (!mode.empty())
        words.erase(words.begin());
    const size_t sizeAt = mode == "opening" ? 0 : 1;
    const int count = mode != "opening" && !words.empty() ? std::max(10, std::atoi(words[0].c_str())) : 2000;
    if (words.size() > sizeAt)
        catalogueSize = std::max(1000, std::atoi(words[sizeAt].c_str()));
    if (stallKind == Stall::digit || stallKind == Stall::unpainted || stallKind == Stall::helpers ||
        stallKind == Stall::cardLeftOut || stallKind == Stall::lateTyping || stallKind == Stall::helperWait)
        stallEvery = 50;
    else if (stallKind == Stall::lateRefresh)
        stallEvery = 25;
    else if (stallKind == Stall::opening)
        stallEvery = 2;
    else if (stallKind == Stall::scanSleep || stallKind == Stall::scanLineas || stallKind == Stall::openingTwice)
        stallEvery = 1;
    if (every > 0)
        stallEvery = every;
    switch (stallKind) {
    case Stall::none: break;
    case Stall::wait:
    case Stall::work:
        std::printf("stall switch: every %dth scan of each form %s %.0f ms %s\n", stallEvery,
                    stallKind == Stall::wait ? "waits" : "works", stallMs,
                    stallAt == StallAt::beforeCommit ? "in its Enter's handling, before the form takes it"
                                                     : "in its Enter's handling, right after its line is committed");
        break;
    case Stall::digit:
        std::printf("stall switch: the form's handling of the 7th digit of every %dth scan sleeps 150 ms\n",
                    stallEvery);
        break;
    case Stall::unpainted:
        std::printf("stall switch: the form's updates are switched off for every %dth scan\n", stallEvery);
        break;
    case Stall::helpers:
        std::printf("stall switch: at the first digit of every %dth scan the program starts four threads that "
                    "work 100 ms each\n",
                    stallEvery);
        break;
    case Stall::opening:
        std::printf("stall switch: every %dth opening sleeps %.0f ms before its first screen is painted\n",
                    stallEvery, openingStallMs);
        break;
    case Stall::cardLeftOut:
        std::printf("stall switch: the list's paint leaves the current card out whenever it holds a multiple of 50 "
                    "lines\n");
        break;
    case Stall::lateRefresh:
        std::printf("stall switch: the list is refreshed 150 ms late from a timer on every %dth scan\n", stallEvery);
        break;
    case Stall::lateTyping:
        std::printf("stall switch: the Enter of every %dth scan reaches the form 150 ms late from a timer\n",
                    stallEvery);
        break;
    case Stall::helperWait:
        std::printf("stall switch: at the 7th digit of every %dth scan the window's thread waits for a helper "
                    "thread working 100 ms\n",
                    stallEvery);
        break;
    case Stall::scanSleep:
        std::printf("stall switch: every scan sleeps 30 ms in its Enter's handling\n");
        break;
    case Stall::scanLineas:
        std::printf("stall switch: every scan reads the whole of Lineas in its Enter's handling\n");
        break;
    case Stall::openingTwice:
        std::printf("stall switch: every opening reads its lines twice\n");
        break;
    }
    initResources();
    setMonitorOverride(QRect(0, 0, 1280, 800));
    setEffectsReader([] { return false; });
    Silent silent;
    setCaptureSounds(&silent);

    TSQLiteDataSource &db = company();
    // The program's capture hooks: among them the keeper's question to the catalogue.
    installCaptureForms();
    // The hooks watch the scans' commits only; the lookups and the opening run without them.
    const auto watchingCommits = [&](const auto &run) {
        LineCommits commits(db.Handle());
        lineCommits = &commits;
        run();
        lineCommits = nullptr;
    };
    if (mode == "opening")
        opening(db, document(db, 20'000));
    else if (mode == "stalls")
        eachStall(db, count, watchingCommits);
    else if (mode == "enter")
        watchingCommits([&] { enterToPaint(db, count); });
    else {
        if (!RUNNING_ON_VALGRIND) {
            const int64_t twenty = document(db, 20'000);
            lookups(db);
            opening(db, twenty);
        }
        watchingCommits([&] { scans(db, count); });
    }
    setCaptureSounds(nullptr);
    OEMPRESA->Cerrar(true);
    OEMPRESA.reset();
    return 0;
}
