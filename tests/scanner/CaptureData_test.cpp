/*
 * Tests the scanner's capture data on a scanner database built fresh in a temporary folder. It
 * covers article lookup through the catalogue, aliases, variations and a price-list database, and
 * the keypad that turns typed codes into saved lines. It also covers how lines are saved,
 * numbered, kept aside when changed or deleted and reopened, plus the total text and archiving.
 * TearDown restores the working folder and the module registry, so tests share no state.
 */
#include "scanner/ArticleLookup.h"
#include "scanner/CaptureDocument.h"
#include "scanner/Tecla.h"

#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "common/UserErrorText.h"
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "ScannerDatabase.h"
#include "tests/data/RowsText.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace {

// A freshly built scanner database with a small catalogue, and a price-list database.
class CaptureData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working folder moves into the temporary one, so files made by a relative name land
        // there; TearDown moves back.
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        db = buildScannerDatabase(m_dir.file("Murvex.db"));
        ASSERT_TRUE(db);
        // Four articles: A1 with a supplier reference, C1 with variations, D1 whose stock 4.00001
        // reads back as 4, and Z9 with "S" in Baja.
        db->Execute("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Stock,RefProveedor,Baja) VALUES"
                    "('A1','8410001','Agua',1.5,10,'REF1',''),('C1','8420002','Camisa',20,5,'',''),"
                    "('D1','8430003','Gorra',9,4.00001,'',''),('Z9','8440004','Viejo',3,0,'','S')");
        // ALIAS1 is a second barcode for A1.
        db->Execute("INSERT INTO CodBarras(Articulo,NLinea,CBarras) VALUES('A1',1,'ALIAS1')");
        // VARR is the only variation barcode; C1's blue variation and D1's only variation have
        // none.
        db->Execute("INSERT INTO Variaciones(Articulo,NLinea,Variacion,Nombre,CBarras,Precio,Stock) VALUES"
                    "('C1',1,'R','Camisa roja','VARR',21,2),('C1',2,'B','Camisa azul','',22,1),"
                    "('D1',1,'U','Gorra talla unica','',9.5,3)");

        // The price list is a separate database with its own column names; PL-7's price 12.345678
        // is stored as 12.3457 once added, and SINEAN has no EAN.
        prices = std::make_unique<TSQLiteDataSource>(m_dir.file("Tarifas.db"), "");
        ASSERT_TRUE(prices->Connect());
        prices->Execute("CREATE TABLE Articulos(Referencia TEXT, EAN TEXT, Descripcion TEXT, PVP NUMERIC)");
        prices->Execute("INSERT INTO Articulos VALUES('PL-7','8499999','Libro de tarifa',12.345678),"
                        "('SINEAN','','Sin codigo',5)");
    }

    void TearDown() override
    {
        // Data sources close before the password source and registry reset and before the folder
        // moves back.
        prices.reset();
        db.reset();
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
        std::filesystem::current_path(m_folder);
    }

    TempDir m_dir;
    std::filesystem::path m_folder;

public:
    std::unique_ptr<TSQLiteDataSource> db;
    std::unique_ptr<TSQLiteDataSource> prices;
};

// Sets only article, barcode, quantity, stock and name; every other field keeps its default.
LineaEntrada makeLine(std::string article, std::string barcode, double quantity, double stock, std::string name)
{
    LineaEntrada line;
    line.Articulo = std::move(article);
    line.CBarras = std::move(barcode);
    line.Cantidad = quantity;
    line.Stock = stock;
    line.Nombre = std::move(name);
    return line;
}

// Joins a lookup result into one comparable string; "/var" is added only for a variation.
std::string foundText(const ArticleFound &f)
{
    return f.Articulo + "/" + f.CBarras + "/" + f.Nombre + "/" + numberToText(f.Stock) + "/" +
           numberToText(f.Precio) + "/" + f.Variacion + "/" + f.Baja + (f.lVariacion ? "/var" : "");
}

TEST_F(CaptureData, LookupOrderAndWhatEachSourceGives)
{
    TArticleLookup lookup(*db, prices.get());
    // The order shown: a variation barcode, an article barcode, its code, its supplier reference,
    // then an alias, which keeps the alias as barcode; a discontinued article is still found.
    // Unknown codes, the price-list row without EAN, a quoted string and the empty code each give
    // "?" with the code as barcode.
    const std::pair<const char *, const char *> cases[] = {
        {"VARR", "C1/VARR/Camisa roja/2/21/R//var"},
        {"8410001", "A1/8410001/Agua/10/1.5//"},
        {"A1", "A1/8410001/Agua/10/1.5//"},
        {"REF1", "A1/8410001/Agua/10/1.5//"},
        {"ALIAS1", "A1/ALIAS1/Agua/10/1.5//"},
        {"8440004", "Z9/8440004/Viejo/0/3//S"},
        {"NOPE", "?/NOPE/?/0/0//"},
        {"SINEAN", "?/SINEAN/?/0/0//"},
        {"x' OR '1'='1", "?/x' OR '1'='1/?/0/0//"},
        {"", "?//?/0/0//"},
    };
    for (auto [code, expected] : cases)
        EXPECT_EQ(foundText(lookup.Find(code)), expected) << code;
    // The quoted code added no rows: the catalogue still has four articles.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Articulos"), "4");
    EXPECT_EQ(lookup.Variations("C1").size(), 2u);
    EXPECT_EQ(lookup.CatalogPrice("C1"), 20);
    // A code that reads as SQL matches no article, so the price is 0.
    EXPECT_EQ(lookup.CatalogPrice("nada' OR 1=1 --"), 0);
}

TEST_F(CaptureData, APriceListCodeIsAddedOnceAndThenFoundLocally)
{
    TArticleLookup lookup(*db, prices.get());
    // A price-list hit is added under its EAN as code, with no barcode, the price 12.345678
    // rounded to 12.3457, "T" in Baja and stock 0.
    EXPECT_EQ(foundText(lookup.Find("PL-7")), "8499999//Libro de tarifa/0/12.3457//T");
    EXPECT_EQ(rowsText(*db, "SELECT Codigo,CBarras,Nombre,Precio1,Baja FROM Articulos WHERE Codigo='8499999'"),
              "8499999,,Libro de tarifa,12.3457,T");
    // Without the price list the article is now the catalogue's own.
    TArticleLookup local(*db, nullptr);
    // A lookup with no price list finds the added article, and finding it again through the list
    // adds no second row.
    EXPECT_EQ(foundText(local.Find("8499999")), "8499999//Libro de tarifa/0/12.3457//T");
    EXPECT_EQ(foundText(lookup.Find("8499999")), "8499999//Libro de tarifa/0/12.3457//T");
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Articulos WHERE Codigo='8499999'"), "1");
}

// Answers yes to every question and picks variations from a queue: -1 or an empty queue cancels,
// an index picks that row; asked counts the picks.
class ScriptedQuestions : public CaptureQuestions
{
public:
    std::deque<int> picks;
    int asked = 0;
    bool YesNo(const std::string &) override { return true; }
    std::optional<VariationRow> PickVariation(const std::string &, const std::vector<VariationRow> &v) override
    {
        ++asked;
        int pick = picks.empty() ? -1 : picks.front();
        if (!picks.empty())
            picks.pop_front();
        return pick < 0 ? std::nullopt : std::optional<VariationRow>(v.at(size_t(pick)));
    }
};

class Silent : public CaptureSounds
{
public:
    // Plays nothing, so keypad tests make no sound.
    void Play(const std::string &) override {}
};

TEST_F(CaptureData, ScansThroughTheKeypadLandInLineas)
{
    TCaptureDocument document(*db);
    document.New("IN");
    TArticleLookup lookup(*db, prices.get());
    ScriptedQuestions questions;
    questions.picks = {-1, 1};
    Silent sounds;
    TCaptureKeypad keypad(document, lookup, questions, sounds);
    auto scan = [&](const std::string &code) {
        for (char c : code)
            keypad.Tecla(std::string(1, c));
        keypad.Tecla(KeypadWords::confirmKey);
    };
    for (const char *code : {"8410001", "8410001", "8410001", "ALIAS1", "8420002", "8420002", "8430003", "PL-7", "QQ",
                             "QQ"})
        scan(code);
    const std::string lines = "SELECT NLinea,Articulo,CBarras,Cantidad,Precio,Importe,Variacion,StockIni FROM Lineas "
                              "WHERE Numero=" + std::to_string(document.nDoc) + " ORDER BY NLinea";
    // The first pick is cancelled and leaves nothing; the second takes the blue one.
    EXPECT_EQ(rowsText(*db, lines), "1,A1,8410001,3,1.5,4.5,,10|2,A1,ALIAS1,1,1.5,1.5,,10|3,C1,8420002,1,22,22,B,1|"
                                    "4,D1,8430003,1,9.5,9.5,U,3|5,8499999,,1,12.3457,12.35,,0|6,?,QQ,2,0,0,,0");
    EXPECT_EQ(questions.asked, 2);
    EXPECT_EQ(keypad.aData.size(), 6u);
    EXPECT_EQ(keypad.nState, stIDLE);
    // 4.5 + 1.5 + 22 + 9.5 + 12.35 + 0 = 49.85, with a decimal comma.
    EXPECT_EQ(totalText(keypad.aData), "Total:  49,85");
    // What the form shows again after a restart is what was typed.
    std::vector<LineaEntrada> loaded = document.LoadLines();
    ASSERT_EQ(loaded.size(), 6u);
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].NLinea, keypad.aData[i].NLinea);
        EXPECT_EQ(loaded[i].Cantidad, keypad.aData[i].Cantidad);
        EXPECT_EQ(loaded[i].Importe, keypad.aData[i].Importe);
    }
    // "T" marks the line whose article came from the price list; "?" names the unknown article.
    EXPECT_EQ(loaded[4].Baja, "T");
    EXPECT_EQ(loaded[5].Nombre, "?");
}

TEST_F(CaptureData, AWriteLockHeldByAnotherProgramLeavesTheScreenAsTheDatabase)
{
    TCaptureDocument document(*db);
    document.New("IN");
    TArticleLookup lookup(*db, nullptr);
    ScriptedQuestions questions;
    Silent sounds;
    TCaptureKeypad keypad(document, lookup, questions, sounds);
    std::vector<std::string> shown;
    // Errors are collected as the text the user would read, instead of being shown.
    ErrorHandler old = setErrorHandler([&](const ErrorObject &error) { shown.push_back(userErrorText(error)); });
    const auto type = [&](const std::string &keys) {
        for (char c : keys)
            keypad.Tecla(std::string(1, c));
        keypad.Tecla(KeypadWords::confirmKey);
    };
    const std::string lines = "SELECT NLinea,Articulo,CBarras,Cantidad FROM Lineas WHERE Numero=" +
                              std::to_string(document.nDoc) + " ORDER BY NLinea";
    // Lines with NLinea 0 are not saved and are left out, so screen can be compared with the
    // database rows.
    const auto screen = [&] {
        std::string text;
        for (const LineaEntrada &line : keypad.aData)
            if (line.NLinea != 0)
                text += (text.empty() ? "" : "|") + std::to_string(line.NLinea) + "," + line.Articulo + "," +
                        line.CBarras + "," + numberToText(line.Cantidad);
        return text;
    };
    type("8410001");
    type("8440004");
    keypad.Tecla(KeypadWords::quantityKey);  // the quantity of the current line: 3
    type("3");
    ASSERT_EQ(rowsText(*db, lines), "1,A1,8410001,1|2,Z9,8440004,3");

    // Another program takes the database's write lock and keeps it.
    QProcess holder;
    // A second process holds an immediate transaction on the same file, which keeps SQLite's write
    // lock until its standard input closes; its LOCKED line tells the test the lock is taken.
    holder.start("/usr/bin/python3",
                 {"-c", "import sqlite3, sys\n"
                        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                        "c.execute('BEGIN IMMEDIATE')\n"
                        "print('LOCKED', flush=True)\n"
                        "sys.stdin.read()\n",
                  QString::fromStdString(m_dir.file("Murvex.db"))});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "LOCKED");

    type("8410001");                         // merges into line 1, which becomes current
    keypad.Tecla(KeypadWords::quantityKey);  // line 1 again: 7
    type("7");
    type("QQ");  // a new line
    EXPECT_EQ(rowsText(*db, lines), "1,A1,8410001,1|2,Z9,8440004,3");
    EXPECT_EQ(screen(), rowsText(*db, lines));
    ASSERT_EQ(keypad.aData.size(), 3u);
    EXPECT_EQ(keypad.aData[2].NLinea, 0) << "the new line is shown as not saved";
    // Each error shown names the database as taken by another program.
    ASSERT_FALSE(shown.empty());
    for (const std::string &text : shown)
        EXPECT_NE(text.find("ocupada por otro programa"), std::string::npos) << text;

    // Closing stdin ends the holder's read, so it exits and the lock goes.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    // Once the lock is gone, the next confirmed key saves the waiting line first.
    type("8410001");
    setErrorHandler(old);
    EXPECT_EQ(rowsText(*db, lines), "1,A1,8410001,2|2,Z9,8440004,3|3,?,QQ,1");
    EXPECT_EQ(screen(), rowsText(*db, lines));
}

// The insert and the update name their columns from the line's column definitions: each value
// of the line lands in its own column.
TEST_F(CaptureData, SaveLineaStoresEachValueInItsOwnColumn)
{
    TCaptureDocument document(*db);
    document.New("IN");
    LineaEntrada line = makeLine("C1", "VARR", 3, 6, "Camisa roja");
    line.Precio = 21;
    line.Importe = 63;
    line.Estado = "Roto";
    line.Variacion = "R";
    document.SaveLinea(line);
    const auto stored = [&](LineColumn column) {
        return db->QueryValue("SELECT " + std::string(lineColumnName(column)) + " FROM Lineas WHERE Numero=? AND "
                              "NLinea=1", Value(), {document.nDoc}).toString();
    };
    const std::pair<LineColumn, std::string> inserted[] = {
        {LineColumn::Numero, std::to_string(document.nDoc)}, {LineColumn::NLinea, "1"}, {LineColumn::Articulo, "C1"},
        {LineColumn::CBarras, "VARR"}, {LineColumn::Cantidad, "3"},   {LineColumn::Precio, "21"},
        {LineColumn::Importe, "63"},   {LineColumn::Estado, "Roto"},  {LineColumn::Variacion, "R"},
        {LineColumn::StockIni, "6"},
    };
    for (const auto &[column, value] : inserted)
        EXPECT_EQ(stored(column), value) << lineColumnName(column);
    // On insert the first date and time equal the current ones; Hora holds five characters.
    EXPECT_EQ(stored(LineColumn::Fecha), stored(LineColumn::FechaIni));
    EXPECT_EQ(stored(LineColumn::Hora), stored(LineColumn::HoraIni));
    EXPECT_EQ(stored(LineColumn::Hora).size(), 5u);

    // Marks the row directly so the next save can be seen to keep HoraIni and StockIni and rewrite
    // Hora.
    db->Execute("UPDATE Lineas SET Hora='antes',HoraIni='01:02',StockIni=7 WHERE Numero=?", {document.nDoc});
    line.CBarras = "8420002";
    line.Cantidad = 4;
    line.Precio = 20;
    line.Importe = 80;
    line.Estado = "Bien";
    line.Variacion = "B";
    document.SaveLinea(line);
    const std::pair<LineColumn, std::string> updated[] = {
        {LineColumn::NLinea, "1"},     {LineColumn::CBarras, "8420002"}, {LineColumn::Cantidad, "4"},
        {LineColumn::Precio, "20"},    {LineColumn::Importe, "80"},      {LineColumn::Estado, "Bien"},
        {LineColumn::Variacion, "B"},  {LineColumn::StockIni, "7"},      {LineColumn::HoraIni, "01:02"},
    };
    for (const auto &[column, value] : updated)
        EXPECT_EQ(stored(column), value) << lineColumnName(column);
    EXPECT_NE(stored(LineColumn::Hora), "antes");
}

TEST_F(CaptureData, SaveLineaNumbersPerDocumentAndKeepsTheFirstSave)
{
    TCaptureDocument other(*db);
    other.New("EN");
    TCaptureDocument document(*db);
    document.New("IN");
    ASSERT_NE(other.nDoc, document.nDoc);
    LineaEntrada otherLine = makeLine("A1", "8410001", 1, 10, "Agua");
    // Three lines in another document first, so the numbers from 1 below show numbering per
    // document; NLinea is reset so each save inserts.
    for (int i = 0; i < 3; ++i) {
        otherLine.NLinea = 0;
        other.SaveLinea(otherLine);
    }
    LineaEntrada first = makeLine("A1", "8410001", 1, 10, "Agua");
    LineaEntrada second = makeLine("C1", "8420002", 1, 5, "Camisa");
    document.SaveLinea(first);
    document.SaveLinea(second);
    EXPECT_EQ(first.NLinea, 1);
    EXPECT_EQ(second.NLinea, 2);
    // After the two inserts the last article is C1 with a count of 1.
    EXPECT_EQ(document.cUltimo, "C1");
    EXPECT_EQ(document.nUltimo, 1);

    db->Execute("UPDATE Lineas SET Fecha='2001-01-01',Hora='00:00',FechaIni='2000-01-01',HoraIni='01:02' "
                "WHERE Numero=? AND NLinea=1",
                {document.nDoc});
    first.Cantidad = 4;
    first.Precio = 2;
    first.Importe = 8;
    first.Stock = 99;  // a later stock never replaces the first one
    document.SaveLinea(first);
    document.SaveLinea(first);
    // After two saves of A1 the last article is A1 with a count of 2.
    EXPECT_EQ(document.cUltimo, "A1");
    EXPECT_EQ(document.nUltimo, 2);
    const Row row = db->QueryRow("SELECT Cantidad,Importe,FechaIni,HoraIni,StockIni,Fecha FROM Lineas WHERE Numero=? "
                                 "AND NLinea=1",
                                 {document.nDoc});
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0].number(), 4);
    EXPECT_EQ(row[1].number(), 8);
    EXPECT_EQ(row[2].toString().substr(0, 0), "");
    // FechaIni and HoraIni keep the values set above and StockIni the first stock 10, while Fecha
    // moved past its old value.
    EXPECT_EQ(rowsText(*db, "SELECT FechaIni,HoraIni,StockIni,Fecha>'2001-01-01' FROM Lineas WHERE Numero=" +
                                std::to_string(document.nDoc) + " AND NLinea=1"),
              rowsText(*db, "SELECT '2000-01-01','01:02',10,1"));
    // Updates add no rows: the document still has two lines.
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Lineas WHERE Numero=" + std::to_string(document.nDoc)), "2");

    // A number once given is never given again in the document, also after its line was
    // deleted: the deleted line is kept aside, as it was.
    document.DeleteLinea(second);
    LineaEntrada third = makeLine("D1", "8430003", 1, 4, "Gorra");
    document.SaveLinea(third);
    // Number 2 is not reused, since the deleted line keeps it in LineasBorradas, so the next line
    // is 3.
    EXPECT_EQ(third.NLinea, 3);
    EXPECT_EQ(rowsText(*db, "SELECT NLinea,Articulo FROM LineasBorradas WHERE NLinea=2 AND Numero=" +
                                std::to_string(document.nDoc)),
              "2,C1");
    EXPECT_EQ(rowsText(*db, "SELECT NLinea FROM Lineas WHERE Numero=" + std::to_string(document.nDoc) +
                                " ORDER BY NLinea"),
              "1|3");

    // Gift lists keep no last-article count.
    TCaptureDocument gifts(*db);
    gifts.New("LR");
    LineaEntrada gift = makeLine("A1", "8410001", 1, 10, "Agua");
    gifts.SaveLinea(gift);
    // The LR document leaves nUltimo at 0 after a save.
    EXPECT_EQ(gifts.nUltimo, 0);
}

// What a line held before a price or a state was first typed on it is kept aside with the
// deleted lines (an upload by an earlier version from before still holds it, and tells this
// document's own copy by it); counting again, or saving it unchanged, keeps nothing, and later
// changes keep that first state. Deleting the line keeps it too, rather than its last state.
TEST_F(CaptureData, APriceOrStateTypedOnALineKeepsWhatItHeldBefore)
{
    TCaptureDocument document(*db);
    document.New("LR");
    LineaEntrada line = makeLine("A1", "8410001", 1, 10, "Agua");
    line.Precio = 2.5;
    line.Estado = "OK";
    document.SaveLinea(line);
    const auto kept = [&] {
        return rowsText(*db, "SELECT NLinea,Cantidad,Precio,Estado FROM LineasBorradas WHERE Numero=" +
                                 std::to_string(document.nDoc));
    };
    // Each step sets quantity, price and state, saves, and checks LineasBorradas: only the first
    // typed price stores the line as it was just before (2, 2.5, OK), and later steps leave that
    // row alone.
    const struct
    {
        const char *change;
        double quantity, price;
        const char *state;
        const char *kept;  // afterwards
    } steps[] = {
        {"counted again", 2, 2.5, "OK", ""},
        {"saved unchanged", 2, 2.5, "OK", ""},
        {"a price typed", 2, 9.99, "OK", "1,2,2.5,OK"},
        {"counted again and a state set", 3, 9.99, "DEFECTUOSO", "1,2,2.5,OK"},
        {"another price typed", 3, 4, "DEFECTUOSO", "1,2,2.5,OK"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        line.Cantidad = step.quantity;
        line.Precio = step.price;
        line.Estado = step.state;
        document.SaveLinea(line);
        EXPECT_EQ(kept(), step.kept);
        EXPECT_EQ(rowsText(*db, "SELECT NLinea,Cantidad,Precio,Estado FROM Lineas WHERE Numero=" +
                                    std::to_string(document.nDoc)),
                  "1," + numberToText(step.quantity) + "," + numberToText(step.price) + "," + step.state);
    }
    document.DeleteLinea(line);
    // Deleting keeps that first state rather than the line's last one (3, 4, DEFECTUOSO).
    EXPECT_EQ(kept(), "1,2,2.5,OK");
    EXPECT_EQ(rowsText(*db, "SELECT count(*) FROM Lineas WHERE Numero=" + std::to_string(document.nDoc)), "0");

    // A line deleted with no price or state typed on it is kept as it was.
    LineaEntrada other = makeLine("C1", "8420002", 1, 5, "Camisa");
    document.SaveLinea(other);
    other.Cantidad = 6;
    document.SaveLinea(other);
    document.DeleteLinea(other);
    // No price or state was typed on this line, so its deleted copy holds its last quantity, 6.
    EXPECT_EQ(rowsText(*db, "SELECT NLinea,Cantidad FROM LineasBorradas WHERE NLinea=2 AND Numero=" +
                                std::to_string(document.nDoc)),
              "2,6");
}

// totalText is empty when the sum is zero, as with 5 and -5; otherwise a dot groups thousands and
// a comma leads two decimals, so 1000 + 234.5 reads "1.234,50" and 0.1 + 0.2 reads "0,30".
TEST(CaptureTotals, EuropeanFormatAndEmptyForZero)
{
    auto withAmounts = [](std::vector<double> amounts) {
        std::vector<LineaEntrada> lines;
        for (double amount : amounts) {
            LineaEntrada line;
            line.Importe = amount;
            lines.push_back(line);
        }
        return totalText(lines);
    };
    EXPECT_EQ(withAmounts({}), "");
    EXPECT_EQ(withAmounts({0, 0}), "");
    EXPECT_EQ(withAmounts({5, -5}), "");
    EXPECT_EQ(withAmounts({1000, 234.5}), "Total:  1.234,50");
    EXPECT_EQ(withAmounts({0.1, 0.2}), "Total:  0,30");
    EXPECT_EQ(withAmounts({-12.5}), "Total:  -12,50");
    EXPECT_EQ(europeanAmount(12.5), "12,50");
}

// Adds helpers that make a pending IN document with lines and count one document's rows in a
// table.
class ArchiveTest : public CaptureData
{
protected:
    int64_t documentWithLines(TCaptureDocument &document, int lines)
    {
        document.New("IN");
        for (int i = 0; i < lines; ++i) {
            LineaEntrada line = makeLine("A1", "8410001", double(i + 1), 10, "Agua");
            document.SaveLinea(line);
        }
        return document.nDoc;
    }
    std::string count(const std::string &table, int64_t numero)
    {
        // Counts come back as text, so tests join them into strings such as "13": one document row
        // and three line rows.
        return rowsText(*db, "SELECT count(*) FROM " + table + " WHERE Numero=" + std::to_string(numero));
    }
};

TEST_F(ArchiveTest, SendingTheSameNumberTwiceLeavesOneCopy)
{
    TCaptureDocument document(*db);
    const int64_t numero = documentWithLines(document, 3);
    ASSERT_TRUE(document.Archive());
    // Archive moves the document and its three lines from the pending tables to the sent ones.
    EXPECT_EQ(count("Documentos", numero) + count("Lineas", numero), "00");
    EXPECT_EQ(count("Enviados", numero) + count("EnviadosLineas", numero), "13");
    // The same number pending again (an archive that failed half-way elsewhere).
    db->Execute("INSERT INTO Documentos SELECT * FROM Enviados WHERE Numero=?", {numero});
    db->Execute("INSERT INTO Lineas SELECT * FROM EnviadosLineas WHERE Numero=? AND NLinea<3", {numero});
    // Archiving again replaces the sent copy with what is pending, so it then holds one document
    // and two lines rather than adding to the three.
    ASSERT_TRUE(document.Archive());
    EXPECT_EQ(count("Enviados", numero) + count("EnviadosLineas", numero), "12");
    EXPECT_EQ(count("Documentos", numero) + count("Lineas", numero), "00");
}

TEST_F(ArchiveTest, PurgesSentDocumentsOlderThanHalfAYear)
{
    const Date day = today();
    auto sql = [](Date d) { return "'" + dateToSql(d) + "'"; };
    db->Execute("INSERT INTO Enviados(Numero,Tipo,Fecha,Hora) VALUES(901,'IN'," + sql(Date{day.day - 181}) +
                ",'10:00'),(902,'IN'," + sql(Date{day.day - 180}) + ",'10:00')");
    db->Execute("INSERT INTO EnviadosLineas(Numero,NLinea,Fecha) VALUES(901,1," + sql(Date{day.day - 181}) +
                "),(902,1," + sql(Date{day.day - 180}) + "),(902,2," + sql(Date{day.day - 200}) + ")");
    TCaptureDocument document(*db);
    const int64_t numero = documentWithLines(document, 1);
    ASSERT_TRUE(document.Archive());
    EXPECT_EQ(rowsText(*db, "SELECT Numero FROM Enviados ORDER BY Numero"), std::to_string(numero) + "|902");
    // Lines go by their own date.
    EXPECT_EQ(rowsText(*db, "SELECT Numero,NLinea FROM EnviadosLineas ORDER BY Numero,NLinea"),
              std::to_string(numero) + ",1|902,1");
}

TEST_F(ArchiveTest, AFailureInsideRollsEverythingBackAndTheDocumentStaysPending)
{
    db->Execute("INSERT INTO Enviados(Numero,Tipo,Fecha,Hora) VALUES(901,'IN','2000-01-01','10:00')");
    TCaptureDocument document(*db);
    const int64_t numero = documentWithLines(document, 2);
    // The trigger makes every insert into the sent lines fail inside Archive.
    db->Execute("CREATE TRIGGER Breaks BEFORE INSERT ON EnviadosLineas BEGIN SELECT RAISE(ABORT,'disco lleno'); END");
    std::vector<std::string> reported;
    ErrorHandler old = setErrorHandler([&](const ErrorObject &e) { reported.push_back(e.description); });
    EXPECT_FALSE(document.Archive());
    setErrorHandler(old);
    // One failure is reported once; the pending rows stay, and old document 901 is still there, so
    // its purge was rolled back too.
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(count("Documentos", numero) + count("Lineas", numero), "12");
    EXPECT_EQ(count("Enviados", numero) + count("EnviadosLineas", numero), "00");
    EXPECT_EQ(count("Enviados", 901), "1");
    // Not left inside a transaction: the next archive works.
    db->Execute("DROP TRIGGER Breaks");
    EXPECT_TRUE(document.Archive());
    EXPECT_EQ(count("Enviados", numero) + count("EnviadosLineas", numero), "12");
}

// Lines deleted from the document (kept aside while it is pending) leave with it too.
TEST_F(ArchiveTest, DeleteAndArchiveRemoveTheDocumentAndItsLines)
{
    for (const bool archived : {false, true}) {
        SCOPED_TRACE(archived ? "archived" : "deleted");
        TCaptureDocument document(*db);
        const int64_t numero = documentWithLines(document, 3);
        LineaEntrada deleted;
        deleted.NLinea = 2;
        document.DeleteLinea(deleted);
        EXPECT_EQ(count("LineasBorradas", numero), "1");
        EXPECT_TRUE(archived ? document.Archive() : document.Delete());
        EXPECT_EQ(count("Documentos", numero) + count("Lineas", numero) + count("LineasBorradas", numero), "000");
    }
}

}  // namespace

// A document opened without its catalogue data reads, line by line, what the full read of
// its lines gives: the variation's stock and name before the article's, "?" and 0 for an
// article the catalogue lacks, whole stocks whole, the discontinued flag. A line saved
// before it was shown reads it first, so the last-article name is right.
TEST_F(CaptureData, LinesOpenedWithoutTheCatalogueReadItAsTheFullReadGivesIt)
{
    TCaptureDocument document(*db);
    document.New("IN");
    // Lines written straight into the table: a variation line, a plain one, D1 with no variation
    // and the discontinued Z9. Then come an unknown "?", C1 with a variation X the catalogue
    // lacks, and GONE, which it lacks, with quantity just above 2.
    db->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,CBarras,Cantidad,Precio,Importe,Estado,Variacion) VALUES"
                "(?1,1,'A1','8410001',2,1.5,3,'',''),(?1,2,'C1','VARR',1,21,21,'APARTADO','R'),"
                "(?1,3,'D1','8430003',1,9,9,'',''),(?1,4,'Z9','8440004',1.5,3,4.5,'',''),"
                "(?1,5,'?','777',1,0,0,'',''),(?1,6,'C1','8420002',1,20,20,'','X'),"
                "(?1,7,'GONE','1',2.00001,1,2,'','')",
                {document.nDoc});
    const std::vector<LineaEntrada> full = document.LoadLines();
    // OpenLines gives lines without catalogue data; ReadCatalogue fills each until it equals the
    // line LoadLines gives.
    std::vector<LineaEntrada> opened = document.OpenLines();
    ASSERT_EQ(opened.size(), full.size());
    ASSERT_EQ(full.size(), 7u);
    for (size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(opened[i].lCatalogo);
        document.ReadCatalogue(opened[i]);
        EXPECT_EQ(opened[i], full[i]);
    }
    EXPECT_EQ(full[1].Nombre, "Camisa roja");
    EXPECT_EQ(full[1].Stock, 2);
    EXPECT_EQ(full[2].Stock, 4);
    EXPECT_EQ(full[3].Baja, "S");
    EXPECT_EQ(full[4].Nombre, "?");
    EXPECT_EQ(full[5].Nombre, "Camisa");

    std::vector<LineaEntrada> again = document.OpenLines();
    again[3].Cantidad = 5;
    // Saving a line not read yet reads its catalogue data first: lCatalogo turns true, Z9's stock
    // 0 is read, and the last-article name becomes Viejo.
    document.SaveLinea(again[3]);
    EXPECT_EQ(document.cUltimoNombre, "Viejo");
    EXPECT_EQ(again[3].Stock, 0);
    EXPECT_TRUE(again[3].lCatalogo);
}
