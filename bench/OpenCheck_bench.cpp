// What the checks at the open of the company database cost on a catalogue of 1,000,000
// articles (with their barcodes and variations) and a few hundred pending lines: the
// whole-file integrity check, the quick check, and the check of the document tables that
// every open runs. Prints the times side by side.
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Discards every message and answers no to every question, so the database build below runs
// without a person at the keyboard.
class SilentConsole : public BuildConsole
{
public:
    void write(const std::string &) override {}
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &) override {}
};

// Runs the work the given number of times and returns the shortest run in seconds; the start value
// of 1e9 is replaced by the first run, and with zero runs it is what comes back.
double secondsOf(const std::function<void()> &work, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    // The article count comes from the first argument, 1,000,000 when none is given; std::stoi
    // throws on text that is not a number.
    const int articles = argc > 1 ? std::stoi(argv[1]) : 1000000;
    const std::string password = "Clave-Banco-0016";
    const auto folder = std::filesystem::temp_directory_path() / "murvex-bench";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "OpenCheck.db").string();
    // Deletes the file and its journal, write-ahead log and shared-memory companions left by an
    // earlier run, so the build starts from nothing.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(file + suffix);

    MURVEXINIT();
    // The same password is passed to every connection below, so each open reads the file with the
    // key it was built with.
    TMurvexModule::setPasswordSource([password] { return password; });
    SilentConsole console;
    bool built = false;
    CREARSQLITE(built, console, {file, {}}, true, false, false);
    if (!built) {
        std::fprintf(stderr, "the database was not built\n");
        return 1;
    }

    TSQLiteDataSource db(file, password);
    db.lAllowProcessMessages = false;
    if (!db.Connect())
        return 1;
    // Rows are loaded through the write-ahead log; the TRUNCATE checkpoint before disconnecting
    // copies them into the main file, so the size read afterwards counts every page.
    db.Execute("PRAGMA journal_mode = WAL");
    db.Execute("INSERT INTO Documentos(Tipo) VALUES('IN')");
    // One transaction per 10,000 articles, the last batch clipped by std::min: with 25,000
    // articles the batches start at 0, 10,000 and 20,000, and the last one inserts 5,000.
    for (int batch = 0; batch < articles; batch += 10000) {
        db.BeginTrans();
        sqlite3_stmt *article = db.Prepare(
            "INSERT INTO Articulos(Codigo,CBarras,Nombre,Familia,Precio1,Stock,RefProveedor) VALUES(?,?,?,?,?,?,?)");
        sqlite3_stmt *barcode = db.Prepare("INSERT INTO CodBarras(Articulo,NLinea,CBarras) VALUES(?,1,?)");
        for (int i = batch; i < std::min(batch + 10000, articles); ++i) {
            const std::string code = "ART" + std::to_string(i);
            // Each article gets its own barcode, the base plus its index: article 5 gets
            // 8410000000005.
            const std::string ean = std::to_string(8410000000000LL + i);
            const std::string name = "Articulo de prueba numero " + std::to_string(i);
            const std::string reference = "REF-" + std::to_string(i * 7);
            sqlite3_reset(article);
            // SQLITE_TRANSIENT makes SQLite copy the text, because these strings die at the end of
            // the iteration; the literal "FAM" outlives the statement and is bound as
            // SQLITE_STATIC.
            sqlite3_bind_text(article, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(article, 2, ean.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(article, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(article, 4, "FAM", -1, SQLITE_STATIC);
            sqlite3_bind_double(article, 5, i * 0.01);
            sqlite3_bind_int(article, 6, i % 50);
            sqlite3_bind_text(article, 7, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(article);
            // Every fourth article also gets an alias barcode: 250,000 rows for 1,000,000
            // articles.
            if (i % 4 == 0) {
                const std::string alias = "ALIAS" + std::to_string(i);
                sqlite3_reset(barcode);
                sqlite3_bind_text(barcode, 1, code.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(barcode, 2, alias.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(barcode);
            }
        }
        db.Finalize(article);
        db.Finalize(barcode);
        db.CommitTrans();
    }
    db.BeginTrans();
    for (int line = 1; line <= 500; ++line)
        db.Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,CBarras,Cantidad) VALUES(1,?,?,?,1)",
                   {line, "ART" + std::to_string(line), std::to_string(8410000000000LL + line)});
    db.CommitTrans();
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    db.Disconnect();

    // Size in mebibytes, since 1 << 20 is 1,048,576 bytes.
    const double megabytes = double(std::filesystem::file_size(file)) / (1 << 20);
    // Every check on a connection of its own, as an open does.
    const auto check = [&](const std::string &sql) {
        // The SQL is captured by value because the string passed to check is a temporary; the file
        // and password are captured by reference and outlive every call.
        return [&, sql] {
            TSQLiteDataSource open(file, password);
            open.lAllowProcessMessages = false;
            open.Connect();
            open.QueryArray(sql);
            open.Disconnect();
        };
    };
    // The two whole-file checks take the best of 2 runs; the document-table check is far cheaper
    // and takes the best of 5.
    const double whole = secondsOf(check("PRAGMA integrity_check"), 2);
    const double quick = secondsOf(check("PRAGMA quick_check"), 2);
    const double documents = secondsOf(
        [&] {
            TSQLiteDataSource open(file, password);
            open.lAllowProcessMessages = false;
            open.Connect();
            for (const char *table : {"Config", "Documentos", "Lineas", "Enviados", "EnviadosLineas"})
                open.QueryArray(std::string("PRAGMA integrity_check(") + table + ")");
            open.Disconnect();
        },
        5);
    std::printf("%d articles, %.0f MB encrypted file\n", articles, megabytes);
    std::printf("whole-file integrity_check  %8.3f s\n", whole);
    std::printf("whole-file quick_check      %8.3f s\n", quick);
    std::printf("document tables only        %8.3f ms\n", documents * 1000);
    std::filesystem::remove(file);
    return 0;
}
