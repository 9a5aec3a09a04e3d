// Time from Enter to the saved line for a scan on a catalogue of 1,000,000 articles:
// the keypad's lookup (variations, articles, aliases), the fill and the insert into Lineas.
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "scanner/ArticleLookup.h"
#include "scanner/CaptureDocument.h"
#include "scanner/Tecla.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

constexpr int catalogueSize = 1'000'000;

class QuietConsole : public BuildConsole
{
public:
    void write(const std::string &) override {}
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &) override {}
};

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

std::string barcode(int n)
{
    return std::to_string(8400000000000LL + n);
}

TSQLiteDataSource &catalogue()
{
    static std::unique_ptr<TSQLiteDataSource> db;
    if (db)
        return *db;
    const auto folder = std::filesystem::temp_directory_path() / "murvex_capture_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    resetModuleRegistry();
    MURVEXINIT();
    TMurvexModule::setPasswordSource([] { return std::string(); });
    QuietConsole console;
    bool success = false;
    const std::string file = (folder / "Murvex.db").string();
    CREARSQLITE(success, console, {file, {}}, true, false, false);
    db = std::make_unique<TSQLiteDataSource>(file, "");
    db->Connect();
    db->BeginTrans();
    sqlite3_stmt *insert = db->Prepare("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Stock) VALUES(?,?,?,?,?)");
    for (int i = 0; i < catalogueSize; ++i) {
        const std::string code = "A" + std::to_string(i), bar = barcode(i), name = "Articulo " + std::to_string(i);
        sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, bar.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, 1 + i % 100);
        sqlite3_bind_int(insert, 5, i % 7);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    db->Finalize(insert);
    db->CommitTrans();
    return *db;
}

void BM_ScanToSavedLine(benchmark::State &state)
{
    TSQLiteDataSource &db = catalogue();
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
        for (char c : barcode(pick(random)))
            keypad.Tecla(std::string(1, c));
        state.ResumeTiming();
        keypad.Tecla(KeypadWords::confirmKey);
    }
    state.counters["lines"] = double(keypad.aData.size());
}
BENCHMARK(BM_ScanToSavedLine)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The lookup alone, to tell it from the durable insert.
void BM_LookupOnly(benchmark::State &state)
{
    TSQLiteDataSource &db = catalogue();
    TArticleLookup lookup(db, nullptr);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, catalogueSize - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.Find(barcode(pick(random))));
}
BENCHMARK(BM_LookupOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
