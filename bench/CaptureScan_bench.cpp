// Time from Enter to the saved line for a scan on a catalogue of 1,000,000 articles:
// the keypad's lookup (variations, articles, aliases), the fill and the insert into Lineas,
// on the company database opened as the program opens it, beside the same scans under the
// other ways of making a line durable.
#include "bench/CatalogueCompany.h"
#include "scanner/ArticleLookup.h"
#include "scanner/CaptureDocument.h"
#include "scanner/Tecla.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

constexpr int catalogueSize = 1'000'000;

class NoQuestions : public CaptureQuestions
{
public:
    bool YesNo(const std::string &) override { return false; }
    std::optional<VariationRow> PickVariation(const std::string &, const std::vector<VariationRow> &v) override
    {
        return v.front();
    }
};

class Silent : public CaptureSounds
{
public:
    void Play(const std::string &) override {}
};

// The company database as the program opens it (encrypted with the installation's key, its
// pragmas), made and filled once; the company stays open for every benchmark.
TDataSource &catalogue()
{
    static bool ready = false;
    if (ready)
        return *ODB;
    const auto folder = std::filesystem::temp_directory_path() / "murvex_capture_bench";
    makeCatalogueCompany(folder, catalogueSize);
    ready = true;
    return *ODB;
}

// How each line is made durable: 0 as the program opens the company (write-ahead log,
// synchronous NORMAL: survives a crash of the program); 1 the log flushed to the disk at
// every commit (also survives a power cut); 2 the rollback journal with full flushes.
const char *const durability[][2] = {
    {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"},
    {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"},
    {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"},
};

void BM_ScanToSavedLine(benchmark::State &state)
{
    TDataSource &db = catalogue();
    const auto mode = size_t(state.range(0));
    db.Execute(durability[mode][0]);
    db.Execute(durability[mode][1]);
    TCaptureDocument document(db);
    document.New("IN");
    TArticleLookup lookup(db, nullptr);
    NoQuestions questions;
    Silent sounds;
    TCaptureKeypad keypad(document, lookup, questions, sounds);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (char c : catalogueBarcode(pick(random)))
            keypad.Tecla(std::string(1, c));
        state.ResumeTiming();
        keypad.Tecla(KeypadWords::confirmKey);
    }
    state.counters["lines"] = double(keypad.aData.size());
    db.Execute(durability[0][0]);
    db.Execute(durability[0][1]);
}
BENCHMARK(BM_ScanToSavedLine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The lookup alone, to tell it from the durable insert.
void BM_LookupOnly(benchmark::State &state)
{
    TDataSource &db = catalogue();
    TArticleLookup lookup(db, nullptr);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.Find(catalogueBarcode(pick(random))));
}
BENCHMARK(BM_LookupOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
