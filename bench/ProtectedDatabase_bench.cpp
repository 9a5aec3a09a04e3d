// The same insert-and-query workload on a plain and on a password-protected database,
// side by side in one run; prints how much the protection costs.
#include "common/AnsiLiteral.h"
#include "data/SQLiteDataSource.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {
// 20,000 rows are written in 20 transactions of 1,000, then looked up 4,000 times.
constexpr int rowCount = 20000;
constexpr int lookups = 4000;

// Returns the path inside the shared bench folder after deleting the file and any journal,
// write-ahead log or shared-memory file left beside it.
std::string freshFile(const char *name)
{
    const auto folder = std::filesystem::temp_directory_path() / "murvex-bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    return path.string();
}

void workload(benchmark::State &state, const std::string &password)
{
    for (auto _ : state) {
        // Creating the file and connecting lie outside the timed span, as the disconnect below
        // does; only the table creation, inserts, lookups and update are measured.
        state.PauseTiming();
        // An empty password selects plain.db, so the two benchmarks never share a file.
        TSQLiteDataSource db(freshFile(password.empty() ? "plain.db" : "protected.db"), password);
        db.lAllowProcessMessages = false;
        db.Connect();
        state.ResumeTiming();

        db.Execute("CREATE TABLE Articulos(Codigo TEXT PRIMARY KEY, Nombre TEXT, Precio REAL, Stock INTEGER)");
        for (int batch = 0; batch < rowCount; batch += 1000) {
            db.BeginTrans();
            sqlite3_stmt *insert = db.Prepare("INSERT INTO Articulos VALUES(?,?,?,?)");
            for (int i = batch; i < batch + 1000; ++i) {
                sqlite3_reset(insert);
                // Codes arrive out of key order: i = 1 gives A7919, i = 200 gives 1,583,800 mod
                // 1,000,003 = A583797; for i below 20,000 no two codes are equal, so the primary
                // key never rejects a row.
                const std::string code = "A" + std::to_string(i * 7919 % 1000003);
                const std::string name = "Artículo de prueba número "_ansi + std::to_string(i);
                sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 3, i * 0.01);
                sqlite3_bind_int(insert, 4, i % 97);
                sqlite3_step(insert);
            }
            db.Finalize(insert);
            db.CommitTrans();
        }
        double found = 0;
        for (int i = 0; i < lookups; ++i)
            found += db.QueryValue("SELECT Precio FROM Articulos WHERE Codigo=?", 0,
                                   {"A" + std::to_string((i * 5) * 7919 % 1000003)})
                         .number();
        // A LIKE with a leading wildcard cannot use an index and reads every row.
        found += db.QueryValue("SELECT sum(Stock) FROM Articulos WHERE Nombre LIKE '%9%'").number();
        db.Execute("UPDATE Articulos SET Stock = Stock + 1 WHERE Stock < 10");
        benchmark::DoNotOptimize(found);

        state.PauseTiming();
        db.Disconnect();
        state.ResumeTiming();
    }
}

void BM_PlainDatabase(benchmark::State &state)
{
    workload(state, "");
}

void BM_ProtectedDatabase(benchmark::State &state)
{
    workload(state, "Clave de la empresa");
}

// Each benchmark repeats for at least 3 seconds and reports milliseconds.
BENCHMARK(BM_PlainDatabase)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ProtectedDatabase)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Keeps the mean time of each benchmark to compare them at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Stores the adjusted real and CPU time of each iteration run under its name, then leaves the
    // printing to the console reporter.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times, cpuTimes;
};
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // MinTime adds the /min_time:3.000 suffix to the names; a name not reported reads as 0 through
    // operator[], so the ratio line is skipped instead of dividing by zero.
    const std::string plain = "BM_PlainDatabase/min_time:3.000", protectedName = "BM_ProtectedDatabase/min_time:3.000";
    if (reporter.times[plain] > 0 && reporter.cpuTimes[plain] > 0)
        std::printf("\nProtected / plain: %.3f wall time, %.3f CPU time\n",
                    reporter.times[protectedName] / reporter.times[plain],
                    reporter.cpuTimes[protectedName] / reporter.cpuTimes[plain]);
    // Removes the whole bench folder with every file the runs left.
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "murvex-bench");
    return 0;
}
