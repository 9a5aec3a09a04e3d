#pragma once
// A shop's company database as the program fills it, for the repair's tests: sent documents
// archived as a send archives them, then pending documents whose first lines were deleted as
// the capture form deletes them (kept in LineasBorradas), each statement the program's own, so
// that the pages fall where the program puts them. And the damage: the pages to zero for a
// table's schema record or its root.
#include "data/DataSource.h"

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

struct DeletedLinesShop
{
    static constexpr int sentDocuments = 12, sentLines = 30;
    static constexpr int pendingDocuments = 12, pendingLines = 45, deletedPerDocument = 15;
    static constexpr int firstPending = sentDocuments + 1;
    // Pending documents go round the three types; a gift list's line 20 has a state.
    static std::string typeOf(int number)
    {
        static const char *const types[] = {"IN", "EN", "LR"};
        return types[number % 3];
    }
    static std::string articleOf(int number, int line)
    {
        return "A" + std::to_string(number * 100 + line);
    }

    // Writes the documents into a company database the program created.
    static void write(TDataSource &db)
    {
        const auto addLines = [&](int number, int lines) {
            for (int line = 1; line <= lines; ++line)
                db.Execute("INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,"
                           "Estado,Variacion,FechaIni,HoraIni,StockIni) "
                           "VALUES(?,?,'2026-12-01','10:00',?,?,?,2.5,?,?,'','2026-12-01','10:00',7)",
                           {number, line, articleOf(number, line), "84" + std::to_string(number * 1000 + line), line,
                            2.5 * line, typeOf(number) == "LR" && line == 20 ? "DEFECTUOSO" : ""});
        };
        const auto addHeader = [&](int number) {
            db.Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor,IdEnvio) "
                       "VALUES(?,?,'2026-12-01','10:00','V1','')",
                       {number, typeOf(number)});
        };
        for (int number = 1; number <= sentDocuments; ++number) {
            addHeader(number);
            addLines(number, sentLines);
            db.BeginTrans();
            db.Execute("DELETE FROM Enviados WHERE Numero=?", {number});
            db.Execute("DELETE FROM EnviadosLineas WHERE Numero=?", {number});
            db.Execute("INSERT INTO Enviados SELECT * FROM Documentos WHERE Numero=?", {number});
            db.Execute("INSERT INTO EnviadosLineas SELECT * FROM Lineas WHERE Numero=?", {number});
            db.Execute("DELETE FROM Documentos WHERE Numero=?", {number});
            db.Execute("DELETE FROM Lineas WHERE Numero=?", {number});
            db.Execute("DELETE FROM LineasBorradas WHERE Numero=?", {number});
            db.CommitTrans();
        }
        for (int number = firstPending; number < firstPending + pendingDocuments; ++number) {
            addHeader(number);
            addLines(number, pendingLines);
            for (int line = 1; line <= deletedPerDocument; ++line) {
                db.BeginTrans();
                db.Execute("DELETE FROM LineasBorradas WHERE Numero=? AND NLinea=?", {number, line});
                db.Execute("INSERT INTO LineasBorradas SELECT * FROM Lineas WHERE Numero=? AND NLinea=?",
                           {number, line});
                db.Execute("DELETE FROM Lineas WHERE Numero=? AND NLinea=?", {number, line});
                db.CommitTrans();
            }
        }
    }

    // A price or a state typed on lines of each pending document, as the capture form saves an
    // edited line: what the line held before is kept among the deleted lines (one row a number,
    // beside the live row). Lines 16 and 17 get a price, line 18 a state in a gift list (the only
    // documents whose lines have one) and a price in the others; line 19 a price and
    // then it is deleted (what it held before the price stays). The form writes the time of the
    // save on the line: at `hour`, the minute of the scan itself when it is "10:00".
    static constexpr int typedLines[] = {16, 17, 18}, typedThenDeleted = 19;
    static void typeOnLines(TDataSource &db, const std::string &day, const std::string &hour)
    {
        static const std::string keepFormer =
            "INSERT OR IGNORE INTO LineasBorradas SELECT * FROM Lineas WHERE Numero=? AND NLinea=?"
            " AND (round(ifnull(Precio,0),4)<>round(?,4) OR ifnull(Estado,'')<>?)";
        static const std::string update = "UPDATE Lineas SET Fecha=?,Hora=?,Precio=?,Importe=Cantidad*?,Estado=? "
                                          "WHERE Numero=? AND NLinea=?";
        const auto save = [&](int number, int line, double price, const std::string &state) {
            db.BeginTrans();
            db.Execute(keepFormer, {number, line, price, state});
            db.Execute(update, {day, hour, price, price, state, number, line});
            db.CommitTrans();
        };
        for (int number = firstPending; number < firstPending + pendingDocuments; ++number) {
            save(number, typedLines[0], 9.99, "");
            save(number, typedLines[1], 0.5, "");
            if (typeOf(number) == "LR")
                save(number, typedLines[2], 2.5, "DEFECTUOSO");
            else
                save(number, typedLines[2], 1.25, "");
            save(number, typedThenDeleted, 9.99, "");
            db.BeginTrans();
            db.Execute("INSERT OR IGNORE INTO LineasBorradas SELECT * FROM Lineas WHERE Numero=? AND NLinea=?",
                       {number, typedThenDeleted});
            db.Execute("DELETE FROM Lineas WHERE Numero=? AND NLinea=?", {number, typedThenDeleted});
            db.CommitTrans();
        }
    }

    // The leaf page of the schema that holds the record of the table (the schema's leaves hold
    // its records in row id order).
    static int schemaPageOf(TDataSource &db, const std::string &table)
    {
        const Rows names = db.QueryArray("SELECT name FROM sqlite_master ORDER BY rowid");
        const Rows leaves = db.QueryArray(
            "SELECT pageno,ncell FROM dbstat WHERE name IN ('sqlite_master','sqlite_schema') AND pagetype='leaf' "
            "ORDER BY path");
        size_t record = 0;
        for (const Row &leaf : leaves) {
            for (int cell = 0; cell < int(leaf.at(1).number()); ++cell, ++record)
                if (record < names.size() && names[record].at(0).text() == table)
                    return int(leaf.at(0).number());
        }
        return 0;
    }

    static int rootPageOf(TDataSource &db, const std::string &table)
    {
        return int(db.QueryValue("SELECT rootpage FROM sqlite_master WHERE name=?", 0, {table}).number());
    }

    // The damages the repair's tests make, by name: the schema page that holds the records of
    // both tables of pending lines; their roots (their indexes still read, and tell the two
    // tables' rows apart); the schema pages of every document table.
    static constexpr const char *rootsOfThePendingLines = "the roots of the live and deleted lines";
    static std::map<std::string, std::set<int>> damages(TDataSource &db)
    {
        const int linesRecords = schemaPageOf(db, "Lineas");
        std::set<int> schemaPages = {linesRecords};
        for (const char *table : {"Documentos", "Enviados", "EnviadosLineas"})
            schemaPages.insert(schemaPageOf(db, table));
        return {{"the schema page of the pending lines", {linesRecords}},
                {rootsOfThePendingLines, {rootPageOf(db, "Lineas"), rootPageOf(db, "LineasBorradas")}},
                {"the schema pages of every document table", schemaPages}};
    }

    static void zeroPages(const std::string &file, const std::set<int> &pages)
    {
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        for (int page : pages) {
            bytes.seekp(std::streamoff(page - 1) * 4096);
            bytes.write(std::string(4096, '\0').data(), 4096);
        }
    }
};
