// The document upload and the grouped bulk execution against the test gateway and MariaDB.
#include "CatalogueFixture.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/MurvexModule.h"
#include "data/SendId.h"
#include "data/TableSql.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

namespace {

// The send id of the documents these tests upload (a device draws one per document).
const std::string sendId = "PruebaEnvio0000000000001";

Row line(double number, const std::string &article, double quantity, const std::string &state = "OK")
{
    Row values(LineFieldCount);
    values[LineNLinea] = number;
    values[LineFecha] = makeDate(2026, 3, 4);
    values[LineHora] = "10:15";
    values[LineArticulo] = article;
    values[LineCBarras] = "8400000000011";
    values[LineCantidad] = quantity;
    values[LinePrecio] = 2.5;
    values[LineImporte] = quantity * 2.5;
    values[LineEstado] = state;
    values[LineVariacion] = "";
    values[LineFechaIni] = makeDate(2026, 3, 4);
    values[LineHoraIni] = "10:14";
    values[LineStockIni] = 7;
    return values;
}

const MurvexStation station{7, "1"};

}  // namespace

TEST(DocumentUploadGateway, EmptyDocumentStoresHeaderAndClosingLineOne)
{
    CatalogueFixture f;
    ASSERT_TRUE(SendDocument(*f.client, station, sendId, 15, "IN", makeDate(2026, 3, 4), "10:20", "V1", {}));
    EXPECT_EQ(f.plain->QueryArray("SELECT IdUser, IdScanner, Tienda, Numero, Tipo, Fecha, Hora, Vendedor "
                                  "FROM MvxDocumentos"),
              (Rows{{Value(42.0), Value(7.0), Value("1"), Value(15.0), Value("IN"), Value(makeDate(2026, 3, 4)),
                     Value("10:20"), Value("V1")}}));
    EXPECT_EQ(f.plain->QueryArray("SELECT NLinea, Fecha, Hora, Articulo, Cantidad, FechaIni, HoraIni FROM MvxLineas"),
              (Rows{{Value(1.0), Value(makeDate(2026, 3, 4)), Value("10:20"), Value(""), Value(0.0),
                     Value(makeDate(2026, 3, 4)), Value("10:20")}}));
}

TEST(DocumentUploadGateway, CapsQuotesAndConversionArriveIntact)
{
    CatalogueFixture f;
    // A seller with a quote and a backslash (the server column holds 6 characters).
    const std::string seller = "O'B\\ñz"_ansi;
    const Rows lines = {line(1, "PIÑA"_ansi, 1234567), line(2, "A2", -5, "Roto 'x'"),
                        line(3, std::string(25, 'L'), 3)};
    ASSERT_TRUE(SendDocument(*f.client, station, sendId, 16, "EN", makeDate(2026, 3, 4), "10:20", seller, lines));
    EXPECT_EQ(f.plain->QueryValue("SELECT Vendedor FROM MvxDocumentos"), Value("O'B\\\xC3\xB1z"));
    EXPECT_EQ(f.plain->QueryArray("SELECT NLinea, Articulo, Cantidad, Precio, Importe, Estado FROM MvxLineas "
                                  "ORDER BY NLinea"),
              (Rows{{Value(1.0), Value("PI\xC3\x91" "A"), Value(999999.0), Value(2.5), Value(999999.0), Value("OK")},
                    {Value(2.0), Value("A2"), Value(-5.0), Value(2.5), Value(-12.5), Value("Roto 'x'")},
                    {Value(3.0), Value(std::string(20, 'L')), Value(3.0), Value(2.5), Value(7.5), Value("OK")},
                    {Value(4.0), Value(""), Value(0.0), Value(0.0), Value(0.0), Value("")}}));
}

TEST(DocumentUploadGateway, ManyLinesTravelInSeveralBatches)
{
    CatalogueFixture f;
    Rows lines;
    for (int i = 1; i <= 2000; ++i)
        lines.push_back(line(i, "ART" + std::to_string(i), i));
    const int before = f.requests("EXECUTEMANY");
    ASSERT_TRUE(SendDocument(*f.client, station, sendId, 17, "LR", makeDate(2026, 3, 4), "10:20", "V1", lines));
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM MvxLineas").number(), 2001);
    // The header, then the lines in batches that are sent once they exceed 64 KiB (the body
    // carries the payload in hexadecimal), then the rest.
    const int batches = f.requests("EXECUTEMANY") - before;
    ASSERT_GE(batches, 4);
    const std::vector<int> sizes = f.bodySizes("EXECUTEMANY");
    for (size_t i = sizes.size() - size_t(batches) + 1; i + 1 < sizes.size(); ++i) {
        EXPECT_GT(sizes[i], 2 * int(DocumentUpload::BatchLimit)) << i;
        EXPECT_LT(sizes[i], 2 * int(DocumentUpload::BatchLimit) + 2000) << i;
    }
    EXPECT_TRUE(f.client->cBatchData.empty());
}

TEST(DocumentUploadGateway, DroppedHeadersMakeFourAttemptsThenFalse)
{
    CatalogueFixture f;
    TestGateway::instance().setFault(f.database.name(), "drop_headers");
    const int batchesBefore = f.requests("EXECUTEMANY"), deletesBefore = f.requests("EXECUTE");
    EXPECT_FALSE(SendDocument(*f.client, station, sendId,
                              18, "IN", makeDate(2026, 3, 4), "10:20", "V1", {line(1, "A", 1)}));
    // Four header inserts, each preceded by the deletion of the copy, which runs once more.
    EXPECT_EQ(f.requests("EXECUTEMANY") - batchesBefore, 4);
    EXPECT_EQ(f.requests("EXECUTE") - deletesBefore, 10);
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM MvxLineas").number(), 0);
}

TEST(DocumentUploadGateway, ResendReplacesTheServerCopy)
{
    CatalogueFixture f;
    ASSERT_TRUE(SendDocument(*f.client, station, sendId, 19, "IN", makeDate(2026, 3, 4), "10:20", "V1",
                             {line(1, "A", 1), line(2, "B", 2)}));
    ASSERT_TRUE(SendDocument(*f.client, station, sendId,
                             19, "IN", makeDate(2026, 3, 4), "10:25", "V1", {line(1, "A", 5)}));
    EXPECT_EQ(f.plain->QueryArray("SELECT NLinea, Cantidad FROM MvxLineas ORDER BY NLinea"),
              (Rows{{Value(1.0), Value(5.0)}, {Value(2.0), Value(0.0)}}));
    EXPECT_EQ(f.plain->QueryValue("SELECT Hora FROM MvxDocumentos"), Value("10:25"));
}

TEST(DocumentUploadGateway, BulkExecuteSendsGroupsOfAHundred)
{
    CatalogueFixture f;
    f.server("CREATE TABLE T (N INT PRIMARY KEY, S VARCHAR(20))");
    std::vector<std::string> statements;
    for (int i = 0; i < 250; ++i)
        statements.push_back("INSERT INTO T VALUES (" + std::to_string(1000 + i) + ", 'a;b')");
    const int before = f.requests("EXECUTEMANY");
    EXPECT_EQ(MurvexBulkExecute(*f.client, statements), std::optional<bool>(true));
    EXPECT_EQ(f.requests("EXECUTEMANY") - before, 3);
    // Statements of equal length: the bodies of 100, 100 and 50 statements.
    const std::vector<int> sizes = f.bodySizes("EXECUTEMANY");
    ASSERT_GE(sizes.size(), 3u);
    const int a = sizes[sizes.size() - 3], b = sizes[sizes.size() - 2], c = sizes[sizes.size() - 1];
    EXPECT_EQ(a, b);
    EXPECT_NEAR(c, (a - 5) / 2 + 5, 16);
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM T").number(), 250);

    // A transaction of the client reaches the same groups at its commit.
    f.client->BeginTrans();
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(f.client->Execute("UPDATE T SET S = 'c' WHERE N = " + std::to_string(1000 + i)));
    const int beforeCommit = f.requests("EXECUTEMANY");
    EXPECT_TRUE(f.client->CommitTrans());
    EXPECT_EQ(f.requests("EXECUTEMANY") - beforeCommit, 3);
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM T WHERE S = 'c'").number(), 250);
}

// Two devices of one server user: without a scanner number neither sends (both would
// number from 1 and replace each other's documents); with numbers of their own both
// documents 1 stay on the server side by side.
TEST(DocumentUploadGateway, DevicesOfOneUserNeedNumbersOfTheirOwn)
{
    CatalogueFixture f;
    auto second = TestGateway::instance().murvexSource(f.database.name());
    ASSERT_TRUE(second->Connect());
    second->nIdUser = f.client->nIdUser;
    const Rows lines = {line(1, "A1", 3)};

    const int before = TestGateway::instance().requestCount(f.database.name());
    EXPECT_FALSE(SendDocument(*f.client, MurvexStation{0, "1"}, sendId,
                              1, "IN", makeDate(2026, 3, 4), "10:20", "", lines));
    EXPECT_FALSE(SendDocument(*second, MurvexStation{0, "1"}, sendId,
                              1, "IN", makeDate(2026, 3, 4), "10:30", "", lines));
    EXPECT_EQ(TestGateway::instance().requestCount(f.database.name()), before) << "nothing reaches the server";

    EXPECT_TRUE(SendDocument(*f.client, MurvexStation{1, "1"}, sendId,
                             1, "IN", makeDate(2026, 3, 4), "10:20", "", lines));
    EXPECT_TRUE(SendDocument(*second, MurvexStation{2, "1"}, sendId, 1, "IN", makeDate(2026, 3, 4), "10:30", "",
                             {line(1, "B2", 5), line(2, "B3", 1)}));
    EXPECT_EQ(f.plain->QueryArray("SELECT IdScanner, Numero, Hora FROM MvxDocumentos ORDER BY IdScanner"),
              (Rows{{Value(1.0), Value(1.0), Value("10:20")}, {Value(2.0), Value(1.0), Value("10:30")}}));
    EXPECT_EQ(f.plain->QueryArray("SELECT IdScanner, COUNT(*) FROM MvxLineas GROUP BY IdScanner ORDER BY IdScanner"),
              (Rows{{Value(1.0), Value(2.0)}, {Value(2.0), Value(3.0)}}));
    EXPECT_EQ(highestServerDocument(*f.client, 1), 1);
    EXPECT_EQ(highestServerDocument(*f.client, 3), 0);
}

namespace {

// The document tables of a kiosk's company database, in the fixture's local file.
void addDocumentTables(TDataSource &db)
{
    TMurvexModule module;
    for (const TableDef &table : module.Tablas())
        if (table.name == "Documentos" || table.name == "Lineas" || table.name == "LineasBorradas" ||
            table.name == "Enviados" || table.name == "EnviadosLineas")
            db.Execute(createTableSql(table.name, table.columns));
}

// Lines of the document in Lineas.
void addLines(TDataSource &db, int64_t number, const Rows &lines)
{
    std::string marks = "?";
    for (size_t i = 0; i < sentLineColumns.size(); ++i)
        marks += ",?";
    const std::string insert = "INSERT INTO Lineas(Numero, " + sentLineColumns.select() + ") VALUES(" + marks + ")";
    for (const Row &values : lines) {
        Params params = {Value(double(number))};
        params.insert(params.end(), values.begin(), values.end());
        db.Execute(insert, params);
    }
}

// A pending document with the lines; answers its number.
int64_t pendingDocument(TDataSource &db, const Rows &lines)
{
    db.Execute("INSERT INTO Documentos(Tipo,Fecha,Hora,Vendedor) VALUES('IN','2026-03-04','10:20','')");
    const int64_t number = db.LastInsertRowId();
    addLines(db, number, lines);
    return number;
}

std::string serverRows(TDataSource &plain)
{
    std::string rows;
    for (const char *sql : {"SELECT CONCAT_WS(':', IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) FROM MvxDocumentos"
                            " ORDER BY IdUser, IdScanner, Tienda, Numero",
                            "SELECT CONCAT_WS(':', IdUser, IdScanner, Numero, NLinea, Articulo, Cantidad) FROM MvxLineas"
                            " ORDER BY IdUser, IdScanner, Numero, NLinea"})
        for (const Row &row : plain.QueryArray(sql))
            rows += "[" + row[0].text() + "]";
    return rows;
}

}  // namespace

// The server already holds something under the key (user 42, scanner 7, number 20) that is
// not this document's own earlier upload: nothing is sent and nothing deleted. What is
// held under another scanner or user does not stand in the way.
TEST(DocumentUploadGateway, AnotherDocumentUnderItsNumberIsNeverReplaced)
{
    CatalogueFixture f;
    struct Case
    {
        const char *held;
        std::vector<std::string> statements;
        DocumentSend::Outcome outcome;
    };
    const Case cases[] = {
        {"another device's document",
         {"INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) VALUES (42, 7, '1', 20, '09:00',"
         " 'OtroEnvio00000000000000X')", "INSERT INTO MvxLineas (IdUser, IdScanner, Tienda, Numero, NLinea, Articulo,"
         " Cantidad) VALUES (42, 7, '1', 20, 1, 'AJENO', 4), (42, 7, '1', 20, 2, '', 0)"},
         DocumentSend::NumberTaken},
        {"a document of another shop",
         {"INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) VALUES (42, 7, '2', 20, '09:00',"
         " 'OtroEnvio00000000000000X')"},
         DocumentSend::NumberTaken},
        {"a document sent before send ids",
         {"INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora) VALUES (42, 7, '1', 20, '09:00')"},
         DocumentSend::NumberTaken},
        {"lines without their header",
         {"INSERT INTO MvxLineas (IdUser, IdScanner, Tienda, Numero, NLinea, Articulo, Cantidad) VALUES"
         " (42, 7, '1', 20, 1, 'AJENO', 4)"},
         DocumentSend::NumberTaken},
        {"the same number of another scanner and of another user",
         {"INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) VALUES (42, 8, '1', 20, '09:00',"
         " 'OtroEnvio00000000000000X'), (43, 7, '1', 20, '09:00', 'OtroEnvio00000000000000Y')"},
         DocumentSend::Sent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.held);
        f.server("DELETE FROM MvxDocumentos");
        f.server("DELETE FROM MvxLineas");
        for (const std::string &statement : c.statements)
            f.server(statement);
        const std::string before = serverRows(*f.plain);
        const DocumentSend sent =
            SendDocument(*f.client, station, sendId, 20, "IN", makeDate(2026, 3, 4), "10:20", "", {line(1, "A", 1)});
        EXPECT_EQ(sent.outcome, c.outcome);
        if (c.outcome == DocumentSend::NumberTaken)
            EXPECT_EQ(serverRows(*f.plain), before);
        else
            EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM MvxLineas WHERE IdScanner = 7 AND IdUser = 42").number(),
                      2);
        EXPECT_TRUE(f.client->cBatchData.empty());
    }
}

// A send whose answer is lost wherever it is lost (the request ran, the client saw an
// error): the document keeps its number, and the next send on the same client replaces the
// server's copy, which then holds the document once, exactly, under the id the document holds.
TEST(DocumentUploadGateway, ALostAnswerIsSentAgainAndTheServerHoldsTheDocumentOnce)
{
    CatalogueFixture f;
    addDocumentTables(*f.local);
    Rows lines;
    for (int i = 1; i <= 700; ++i)
        lines.push_back(line(i, "ART" + std::to_string(i), i));
    const int64_t number = pendingDocument(*f.local, lines);
    const auto send = [&] {
        return SendPendingDocument(*f.client, *f.local, station, number, "IN", makeDate(2026, 3, 4), "10:20", "",
                                   lines);
    };
    const int before = TestGateway::instance().requestCount(f.database.name());
    ASSERT_TRUE(send().sent);
    const int requests = TestGateway::instance().requestCount(f.database.name()) - before;
    ASSERT_GE(f.requests("EXECUTEMANY"), 4) << "the lines need several batches";
    const std::string sendIdOfDocument = f.local->QueryValue("SELECT IdEnvio FROM Documentos").text();
    ASSERT_EQ(sendIdOfDocument.size(), size_t(TMurvexModule::sendIdLength));
    const std::string whole = serverRows(*f.plain);
    f.server("DELETE FROM MvxDocumentos");
    f.server("DELETE FROM MvxLineas");

    for (int lost = 1; lost <= requests; ++lost) {
        SCOPED_TRACE("answer lost at request " + std::to_string(lost));
        TestGateway::instance().setFault(f.database.name(), "error_after", lost);
        const PendingDocumentSend failed = send();
        EXPECT_FALSE(failed.sent);
        EXPECT_EQ(failed.nDoc, number);
        TestGateway::instance().setFault(f.database.name(), "error_after", 0);
        const PendingDocumentSend again = send();
        EXPECT_TRUE(again.sent);
        EXPECT_EQ(again.nDoc, number);
        const std::string idNow =
            f.local->QueryValue("SELECT IdEnvio FROM Documentos WHERE Numero=?", Value(), {Value(double(number))}).text();
        ASSERT_EQ(idNow.size(), sendIdOfDocument.size());
        std::string expected = whole;
        expected.replace(expected.find(sendIdOfDocument), sendIdOfDocument.size(), idNow);
        EXPECT_EQ(serverRows(*f.plain), expected);
        EXPECT_TRUE(f.client->cBatchData.empty());
    }
}

namespace {

// The server's rows of one document number, header and lines, as serverRows gives them.
std::string serverDocument(TDataSource &plain, double number)
{
    std::string rows;
    const Params key = {Value(number)};
    for (const char *sql : {"SELECT CONCAT_WS(':', IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) FROM MvxDocumentos"
                            " WHERE Numero = ?",
                            "SELECT CONCAT_WS(':', IdUser, IdScanner, Numero, NLinea, Articulo, Cantidad) FROM MvxLineas"
                            " WHERE Numero = ? ORDER BY NLinea"})
        for (const Row &row : plain.QueryArray(sql, key))
            rows += "[" + row[0].text() + "]";
    return rows;
}

// What serverDocument gives for the document sent from here (user 42, scanner 7, shop 1, its
// time 10:20) under the number: its header with the send id, its lines and the closing line.
std::string sentDocument(int64_t nDoc, const std::string &sendId, const Rows &lines)
{
    std::string rows = "[42:7:1:" + std::to_string(nDoc) + ":10:20:" + sendId + "]";
    Rows sentValues = lines;
    sentValues.push_back(line(lines.empty() ? 1 : lines.back()[LineNLinea].number() + 1, "", 0));
    for (const Row &values : sentValues) {
        char quantity[32];
        std::snprintf(quantity, sizeof quantity, "%.4f", values[LineCantidad].number());
        rows += "[42:7:" + std::to_string(nDoc) + ":" + values[LineNLinea].toString() + ":" +
                ansiToUtf8(values[LineArticulo].text()) + ":" + quantity + "]";
    }
    return rows;
}

const char *const anotherDevicesHeader =
    "INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) VALUES (42, 7, '1', ?, '09:00',"
    " 'OtroEnvio00000000000000X')";

}  // namespace

// An upload whose owner its send id cannot tell: an earlier version sent the document (its
// header has no send id, as the local document has none after the update, or one drawn once
// per document, which a copy of the data folder carries as well). The answer was lost or the
// send broke half way, and lines may have been deleted here since (kept aside, as a delete
// does), or a price typed (what the line held kept aside as well). Such a copy is this
// document's own when it is a state of the document: the same header and seller, each line
// what the document holds or held under that number, quantity, price and state too, and every
// line the document has up to the copy's last one; it is replaced, and the server holds the
// document once under its number. A copy that holds every line of the document as it is and
// lines numbered after them, sent by this version, is the document as it became later: nothing
// is sent again (an earlier version kept nothing of a deleted line, so that its later lines may
// be lines deleted here).
// Anything else is another device's document (one that deleted a line of this one, or typed
// another price), which stays untouched while this one moves.
TEST(DocumentUploadGateway, AnOwnerlessUploadOfThisDocumentIsReplacedAndAnotherDevicesIsKept)
{
    CatalogueFixture f;
    addDocumentTables(*f.local);
    // The document's lines by letter (A, B, C, D, E); a small letter: the same line with 9
    // counted; P and S: line A with a price typed (9.99) or its state set (DEFECTUOSO); X:
    // another document's line.
    const auto lineOf = [](char letter, double number) {
        const double nine = std::islower(static_cast<unsigned char>(letter)) ? 9 : 0;
        if (letter == 'P' || letter == 'S') {
            Row typed = line(number, "PIÑA"_ansi, 3, letter == 'S' ? "DEFECTUOSO" : "OK");
            if (letter == 'P')
                typed[LinePrecio] = 9.99;
            return typed;
        }
        switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'A':
            return line(number, "PIÑA"_ansi, nine ? nine : 3);
        case 'B':
            return line(number, "B", nine ? nine : 1);
        case 'C':
            return line(number, "C", nine ? nine : 2);
        case 'D':
            return line(number, "D", 1);
        case 'E':
            return line(number, "E", 4);
        default:
            return line(number, "OTRO", 5);
        }
    };
    // Letters of lines numbered from 1; a blank leaves a number out (a line deleted).
    const auto linesOf = [&](const std::string &letters) {
        Rows rows;
        for (size_t i = 0; i < letters.size(); ++i)
            if (letters[i] != ' ')
                rows.push_back(lineOf(letters[i], double(i + 1)));
        return rows;
    };
    const std::string onceADocument = "PruebaEnvio0000000000001";
    const std::string boundToAFolder = "PruebaEnvioAjen-Otro1234";
    struct Case
    {
        const char *held;
        const char *onServer;  // the server copy's lines
        bool closingLine;      // the whole upload, with its closing line
        const char *here;      // the pending document's lines
        const char *deleted;   // lines deleted here and kept aside
        const char *hora;      // of the server's header
        const char *tienda;    // of the server's header
        const char *vendedor;  // of the server's header
        std::string sendId;    // of the server's header, and of the document here
        // The copy is this document's own (replaced), a later state of it (nothing sent), or
        // another device's (kept).
        enum { own, later, another } is;
        const char *former = "";  // what lines held before a price or state was typed here
    };
    const Case cases[] = {
        {"the whole upload", "ABC", true, "ABC", "", "10:20", "1", "", "", Case::own},
        {"the upload broken after the first line", "A", false, "ABC", "", "10:20", "1", "", "", Case::own},
        {"the upload broken after the header", "", false, "ABC", "", "10:20", "1", "", "", Case::own},
        {"the whole upload, its last line deleted here since", "ABC", true, "AB", "  C", "10:20", "1", "", "", Case::own},
        {"the whole upload, a line in the middle deleted here since", "ABC", true, "A C", " B", "10:20", "1", "", "",
         Case::own},
        {"the whole upload, two lines deleted and one scanned here since", "ABCD", true, "A C E", " B D", "10:20", "1",
         "", "", Case::own},
        {"the whole upload, sent with an id drawn once per document", "ABC", true, "ABC", "", "10:20", "1", "",
         onceADocument, Case::own},
        {"the whole upload, sent with an id bound to a folder", "ABC", true, "AB", "  C", "10:20", "1", "",
         boundToAFolder, Case::own},
        {"another device's document, other lines", "X", true, "ABC", "", "10:20", "1", "", "", Case::another},
        {"another device's document, same lines, another time", "ABC", true, "ABC", "", "09:00", "1", "", "", Case::another},
        {"another device's document, another line under a number of this one", "ABX", true, "ABC", "", "10:20", "1", "",
         "", Case::another},
        {"another device's document, only lines this one never had", " X", true, "A", "", "10:20", "1", "", "", Case::another},
        {"the same lines under another shop", "ABC", true, "ABC", "", "10:20", "2", "", "", Case::another},
        {"another device's document, lines this one never had (no id)", "ABCDE", true, "ABC", "", "10:20", "1", "", "",
         Case::another},
        {"another device's document, lines this one never had (an earlier id)", "ABCDE", true, "ABC", "", "10:20", "1",
         "", onceADocument, Case::another},
        {"a later state under an id this version drew", "ABCD", true, "ABC", "", "10:20", "1", "",
         "ZtroEnvioBBBBBB.AbCdEfGh", Case::later},
        {"another device's document, lines after this one's but one of its lines deleted there", "A CDE", true, "ABC",
         "", "10:20", "1", "", "", Case::another},
        {"another device's document, a line of this one deleted there", "A C", true, "ABC", "", "10:20", "1", "", "",
         Case::another},
        {"another device's document, a line of this one deleted there (an earlier id)", "AB D", true, "ABCD", "",
         "10:20", "1", "", onceADocument, Case::another},
        {"another device's document, a price typed there", "PBC", true, "ABC", "", "10:20", "1", "", "",
         Case::another},
        {"another device's document, a line's state set there", "SBC", true, "ABC", "", "10:20", "1", "", "",
         Case::another},
        {"the whole upload, a price typed here since", "ABC", true, "PBC", "", "10:20", "1", "", "", Case::own, "A"},
        {"the whole upload, a state set here since", "ABC", true, "SBC", "", "10:20", "1", "", onceADocument,
         Case::own, "A"},
        {"the whole upload, a price typed here since and that line deleted", "ABC", true, " BC", "", "10:20", "1", "",
         "", Case::own, "A"},
        // A repair that could not tell a typed line from what it held before keeps both, either
        // way round: the document's own copy, sent before the price was typed or after it, is
        // still known.
        {"the whole upload, a repair kept the line as before the price and the price aside", "ABC", true, "ABC", "",
         "10:20", "1", "", "", Case::own, "P"},
        {"the whole upload with a price typed, a repair kept the line as before it and the price aside", "PBC", true,
         "ABC", "", "10:20", "1", "", "", Case::own, "P"},
        {"the whole upload under an id this version drew, its folder restored from before", "ABC", true, "ABC", "",
         "10:20", "1", "", "ZtroEnvioBBBBBB.AbCdEfGh", Case::own},
        {"the upload broken after the header, under an id this version drew", "", false, "ABC", "", "10:20", "1", "",
         "ZtroEnvioBBBBBB.AbCdEfGh", Case::own},
        {"another device's document, other quantities", "abc", true, "ABC", "", "10:20", "1", "", "", Case::another},
        {"another device's document, one line of another quantity", "a", true, "ABC", "", "10:20", "1", "", "", Case::another},
        {"another device's document, another seller", "ABCD", true, "ABC", "   D", "10:20", "1", "V2", "", Case::another},
        {"a line deleted by an earlier version, which kept nothing of it", "ABC", true, "AB", "", "10:20", "1", "", "",
         Case::another},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.held);
        f.server("DELETE FROM MvxDocumentos");
        f.server("DELETE FROM MvxLineas");
        f.local->Execute("DELETE FROM Documentos");
        f.local->Execute("DELETE FROM Lineas");
        f.local->Execute("DELETE FROM LineasBorradas");
        const Rows lines = linesOf(c.here);
        const int64_t number = pendingDocument(*f.local, lines);
        for (const Row &deleted : linesOf(c.deleted)) {
            addLines(*f.local, number, {deleted});
            f.local->Execute("INSERT INTO LineasBorradas SELECT * FROM Lineas WHERE NLinea=?", {deleted[LineNLinea]});
            f.local->Execute("DELETE FROM Lineas WHERE NLinea=?", {deleted[LineNLinea]});
        }
        for (const Row &former : linesOf(c.former)) {
            Params params = {Value(double(number))};
            params.insert(params.end(), former.begin(), former.end());
            std::string marks = "?";
            for (size_t i = 0; i < sentLineColumns.size(); ++i)
                marks += ",?";
            f.local->Execute("INSERT INTO LineasBorradas(Numero, " + sentLineColumns.select() + ") VALUES(" + marks +
                                 ")",
                             params);
        }
        // The document here holds its own id (this version) or the server copy's (an earlier one).
        f.local->Execute("UPDATE Documentos SET IdEnvio=?",
                         {Value(isSendId(c.sendId) ? std::string("PruebaEnvioAAAA.Aqui2345") : c.sendId)});
        // The earlier upload: the header, then its lines.
        f.server(std::string("INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Tipo, Fecha, Hora, Vendedor,"
                             " IdEnvio) VALUES (42, 7, '") + c.tienda + "', " + std::to_string(number) +
                 ", 'IN', '2026-03-04', '" + c.hora + "', '" + c.vendedor + "', '" + c.sendId + "')");
        Rows held = linesOf(c.onServer);
        if (c.closingLine)
            held.push_back(line(double(std::strlen(c.onServer) + 1), "", 0));
        for (Row &values : held) {
            if (values[LineArticulo].text().empty())
                values[LineCBarras] = "";
            f.server(std::string("INSERT INTO MvxLineas (IdUser, IdScanner, Tienda, Numero, NLinea, Fecha, Hora, Articulo,"
                                 " CBarras, Cantidad, Precio, Estado, FechaIni, HoraIni) VALUES (42, 7, '") +
                     c.tienda + "', " + std::to_string(number) + ", " + values[LineNLinea].toString() +
                     ", '2026-03-04', '10:15', '" + STRWEB(values[LineArticulo].text()) + "', '" +
                     values[LineCBarras].text() + "', " + values[LineCantidad].toString() + ", " +
                     values[LinePrecio].toString() + ", '" + values[LineEstado].text() + "', '2026-03-04', '" +
                     values[LineHoraIni].text() + "')");
        }
        const std::string heldRows = serverDocument(*f.plain, double(number));

        const PendingDocumentSend sent = SendPendingDocument(*f.client, *f.local, station, number, "IN",
                                                             makeDate(2026, 3, 4), "10:20", "", lines);
        ASSERT_TRUE(sent.sent);
        const std::string sendId = f.local->QueryValue("SELECT IdEnvio FROM Documentos").text();
        EXPECT_EQ(sent.alreadyOnServer, c.is == Case::later);
        if (c.is == Case::own) {
            EXPECT_EQ(sent.nDoc, number);
            EXPECT_EQ(serverRows(*f.plain), sentDocument(sent.nDoc, sendId, lines)) << "once, under its own number";
        } else if (c.is == Case::later) {
            EXPECT_EQ(sent.nDoc, number);
            EXPECT_EQ(serverRows(*f.plain), heldRows) << "the later state alone, as it was";
        } else {
            EXPECT_GT(sent.nDoc, number);
            EXPECT_EQ(serverDocument(*f.plain, double(number)), heldRows) << "the other document stays";
            EXPECT_EQ(serverDocument(*f.plain, double(sent.nDoc)), sentDocument(sent.nDoc, sendId, lines));
        }
    }
}

// A nightly backup of the data folder is made before "Enviar"; the send's answer is lost at
// each request in turn, so the server holds nothing, the header alone or the whole document
// under the id that send drew; then the folder is replaced by the backup, which holds the id
// from before, and the document is sent again. The server ends with the document once, under
// its number, and no header without lines. Where lines were scanned between the backup and the
// send, the server may hold the document as it became: it is not sent again, and the person
// hears that it is on the server.
TEST(DocumentUploadGateway, AFolderRestoredFromABackupMadeBeforeTheSendSendsTheDocumentOnce)
{
    CatalogueFixture f;
    TempDir rounds;
    const Rows backedUp = {line(1, "A", 3), line(2, "B", 1), line(3, "C", 2)};
    const Rows scannedAfter = {line(4, "D", 1), line(5, "E", 4)};
    const auto send = [&](TDataSource &local, const Rows &lines) {
        const int64_t number = int64_t(local.QueryValue("SELECT Numero FROM Documentos").number());
        return SendPendingDocument(*f.client, local, station, number, "IN", makeDate(2026, 3, 4), "10:20", "", lines);
    };
    int requests = 0;
    {
        TSQLiteDataSource local(rounds.file("cuenta.db"));
        ASSERT_TRUE(local.Connect());
        addDocumentTables(local);
        Rows all = backedUp;
        all.insert(all.end(), scannedAfter.begin(), scannedAfter.end());
        pendingDocument(local, all);
        const int before = TestGateway::instance().requestCount(f.database.name());
        ASSERT_TRUE(send(local, all).sent);
        requests = TestGateway::instance().requestCount(f.database.name()) - before;
        ASSERT_GE(requests, 6);
    }
    int round = 0;
    for (const bool linesAfterTheBackup : {false, true})
        for (int lost = 1; lost <= requests; ++lost) {
            SCOPED_TRACE(std::string(linesAfterTheBackup ? "D and E scanned after the backup" : "the backup as sent") +
                         ", the answer lost at request " + std::to_string(lost));
            ++round;
            f.server("DELETE FROM MvxDocumentos");
            f.server("DELETE FROM MvxLineas");
            const std::string file = rounds.file("round" + std::to_string(round) + ".db");
            const std::string backup = file + ".copia";
            int64_t number = 0;
            {
                TSQLiteDataSource local(file);
                ASSERT_TRUE(local.Connect());
                addDocumentTables(local);
                number = pendingDocument(local, backedUp);
                ASSERT_TRUE(isSendId(TMurvexModule::documentSendId(local, number)));
            }
            ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(backup)));
            {
                TSQLiteDataSource local(file);
                ASSERT_TRUE(local.Connect());
                Rows lines = backedUp;
                if (linesAfterTheBackup) {
                    addLines(local, number, scannedAfter);
                    lines.insert(lines.end(), scannedAfter.begin(), scannedAfter.end());
                }
                TestGateway::instance().setFault(f.database.name(), "error_after", lost);
                const PendingDocumentSend failed = send(local, lines);
                TestGateway::instance().setFault(f.database.name(), "error_after", 0);
                EXPECT_FALSE(failed.sent);
            }
            ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
            ASSERT_TRUE(QFile::rename(QString::fromStdString(backup), QString::fromStdString(file)));
            const std::string copyBefore = serverDocument(*f.plain, double(number));

            TSQLiteDataSource local(file);
            ASSERT_TRUE(local.Connect());
            const PendingDocumentSend again = send(local, backedUp);
            EXPECT_TRUE(again.sent) << again.refusal;
            EXPECT_EQ(again.nDoc, number);
            EXPECT_EQ(f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 1) << "once";
            EXPECT_EQ(f.plain->QueryValue("SELECT count(*) FROM MvxLineas l WHERE NOT EXISTS (SELECT 1 FROM"
                                          " MvxDocumentos h WHERE h.Numero = l.Numero)")
                          .number(),
                      0);
            if (again.alreadyOnServer) {
                EXPECT_TRUE(linesAfterTheBackup) << "the server held this state, or an earlier one";
                EXPECT_EQ(serverDocument(*f.plain, double(number)), copyBefore) << "the later state stays as it was";
                EXPECT_NE(copyBefore.find(":5:E:"), std::string::npos) << copyBefore;
            } else {
                const std::string idNow = local.QueryValue("SELECT IdEnvio FROM Documentos").text();
                EXPECT_EQ(serverDocument(*f.plain, double(number)), sentDocument(number, idNow, backedUp));
            }
        }
}

// A taken number moves the document above the server's highest and above every number this
// device gave: the retail side deletes what it imports, so the server may hold less than
// this device sent, and a number sent before is never sent again.
TEST(DocumentUploadGateway, ATakenDocumentMovesAboveEveryLocalNumberToo)
{
    CatalogueFixture f;
    addDocumentTables(*f.local);
    for (const char *sql : {"INSERT INTO Enviados(Numero,Tipo,Fecha,Hora) VALUES(30,'IN','2026-03-01','09:00')",
                            "INSERT INTO Enviados(Numero,Tipo,Fecha,Hora) VALUES(31,'IN','2026-03-02','09:00')",
                            "INSERT INTO Documentos(Numero,Tipo,Fecha,Hora) VALUES(20,'IN','2026-03-04','10:20')",
                            "INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,"
                            "Estado,Variacion,FechaIni,HoraIni,StockIni) VALUES(20,1,'2026-03-04','10:15','A',"
                            "'8400000000011',1,2.5,2.5,'OK','','2026-03-04','10:14',7)",
                            // A sequence behind the sent numbers, as in a database restored by hand.
                            "UPDATE sqlite_sequence SET seq=20 WHERE name='Documentos'"})
        ASSERT_TRUE(f.local->Execute(sql)) << sql;
    for (double taken : {20.0, 22.0})
        ASSERT_TRUE(f.plain->Execute(anotherDevicesHeader, {Value(taken)})) << f.plain->cLastError;

    const PendingDocumentSend sent = SendPendingDocument(*f.client, *f.local, station, 20, "IN", makeDate(2026, 3, 4),
                                                         "10:20", "", {line(1, "A", 1)});
    EXPECT_TRUE(sent.sent);
    EXPECT_EQ(sent.nDoc, 32);
    EXPECT_EQ(f.local->QueryArray("SELECT Numero FROM Documentos"), (Rows{{Value(32.0)}}));
    EXPECT_EQ(f.local->QueryValue("SELECT count(*) FROM Lineas WHERE Numero=32").number(), 1);
    EXPECT_EQ(f.plain->QueryArray("SELECT Numero FROM MvxDocumentos ORDER BY Numero"),
              (Rows{{Value(20.0)}, {Value(22.0)}, {Value(32.0)}}));
}

// The server's document column ends at 2147483647, and a row of another device may stand at its
// end. A document whose number is taken moves to the next number free here and on the server,
// on from 1 past the end; a new document is numbered within the column, however far the
// numbering had come; one numbered above the column by an earlier version is moved into it at
// its send. Each is then on the server exactly, beside the other device's rows.
TEST(DocumentUploadGateway, DocumentNumbersStayWithinTheServersColumn)
{
    CatalogueFixture f;
    addDocumentTables(*f.local);
    const auto sendIdOf = [&](int64_t nDoc) {
        return f.local->QueryValue("SELECT IdEnvio FROM Documentos WHERE Numero=?", Value(), {Value(double(nDoc))}).text();
    };
    const auto inColumn = [](int64_t nDoc) { return nDoc >= 1 && nDoc <= TMurvexModule::highestDocumentNumber; };
    const struct
    {
        double foreign;      // another device's row besides one under the first document's number
        int64_t firstMoved;  // the number the first document moves to
    } cases[] = {{2147483646, 2147483647}, {2147483647, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE("another device's row at " + numberToText(c.foreign));
        for (const char *sql : {"DELETE FROM Documentos", "DELETE FROM Lineas",
                                "UPDATE sqlite_sequence SET seq=0 WHERE name='Documentos'"})
            f.local->Execute(sql);
        f.server("DELETE FROM MvxDocumentos");
        f.server("DELETE FROM MvxLineas");
        const Rows lines = {line(1, "A", 1), line(2, "B", 2)};
        const int64_t number = pendingDocument(*f.local, lines);
        for (double taken : {double(number), c.foreign})
            ASSERT_TRUE(f.plain->Execute(anotherDevicesHeader, {Value(taken)})) << f.plain->cLastError;
        const std::string foreignRows = serverDocument(*f.plain, double(number)) + serverDocument(*f.plain, c.foreign);
        const auto send = [&](int64_t nDoc, const Rows &documentLines) {
            const PendingDocumentSend sent = SendPendingDocument(*f.client, *f.local, station, nDoc, "IN",
                                                                 makeDate(2026, 3, 4), "10:20", "", documentLines);
            EXPECT_TRUE(sent.sent) << sent.refusal;
            EXPECT_TRUE(inColumn(sent.nDoc)) << sent.nDoc;
            EXPECT_EQ(serverDocument(*f.plain, double(sent.nDoc)), sentDocument(sent.nDoc, sendIdOf(sent.nDoc),
                                                                                documentLines));
            return sent.nDoc;
        };

        EXPECT_EQ(send(number, lines), c.firstMoved);

        // A new document after that one, captured and sent.
        const std::optional<int64_t> next =
            TMurvexModule::insertDocument(*f.local, "IN", makeDate(2026, 3, 4), "10:20", "");
        ASSERT_TRUE(next);
        EXPECT_TRUE(inColumn(*next)) << *next;
        const Rows nextLines = {line(1, "C", 3)};
        addLines(*f.local, *next, nextLines);
        const int64_t nextSent = send(*next, nextLines);

        // Left above the column by an earlier version, the numbering gone on from it.
        const int64_t above = 2147483648;
        ASSERT_TRUE(f.local->Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor) "
                                     "VALUES(?,'IN','2026-03-04','10:20','')", {Value(double(above))}));
        const Rows aboveLines = {line(1, "D", 4), line(2, "E", 5)};
        addLines(*f.local, above, aboveLines);
        const int64_t aboveSent = send(above, aboveLines);
        EXPECT_EQ(f.local->QueryValue("SELECT count(*) FROM Lineas WHERE Numero=?", Value(), {Value(double(above))})
                      .number(),
                  0);

        EXPECT_EQ(serverDocument(*f.plain, double(number)) + serverDocument(*f.plain, c.foreign), foreignRows)
            << "the other device's rows stay";
        EXPECT_EQ(f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 5);
        EXPECT_EQ(std::set<int64_t>({c.firstMoved, nextSent, aboveSent, number, int64_t(c.foreign)}).size(), 5u);
    }
}

namespace {

// Set for the two child programs of the cloned-kiosk test: "kiosk|database|folder".
constexpr const char *clonedKioskVariable = "MURVEX_CLONED_KIOSK";
constexpr int clonedKioskRounds = 50;
const MurvexStation clonedStation{7, "1"};

// The document kiosk 1 or 2 has pending as number 1 in a round: lines of its own.
Rows clonedKioskLines(int kiosk, int round)
{
    Rows lines;
    for (int n = 1; n <= 1 + (round + kiosk) % 3; ++n)
        lines.push_back(line(n, "K" + std::to_string(kiosk) + "R" + std::to_string(round) + "L" + std::to_string(n),
                             kiosk * 10 + n));
    return lines;
}

// The child's next line that begins with what is awaited (its test output aside); empty when
// it ended or the hang guard ran out first.
std::string awaitLine(QProcess &child, const std::string &awaited)
{
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 120000) {
        while (child.canReadLine()) {
            const std::string text = child.readLine().trimmed().toStdString();
            if (text.rfind(awaited, 0) == 0)
                return text;
        }
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
    }
    return {};
}

// What a kiosk child has ready to send in a round: its open company database, the pending
// document's number and all the document's lines.
struct KioskDocument
{
    std::unique_ptr<TSQLiteDataSource> local;
    int64_t number = 0;
    Rows lines;
};

// Run by a kiosk child: variable holds "kiosk|database|rest". For each round the test names,
// `prepare` readies the kiosk's document (from the kiosk, the round and rest); the child says
// it is ready, sends the document as user firstUser + round at "go" and says what became of it.
void serveKioskRounds(
    const char *variable, int firstUser,
    const std::function<void(int kiosk, int round, const std::string &rest, KioskDocument &)> &prepare)
{
    const QByteArray setting = qgetenv(variable);
    if (setting.isEmpty())
        GTEST_SKIP() << "only run as a child of a two-kiosk test";
    const QList<QByteArray> parts = setting.split('|');
    ASSERT_EQ(parts.size(), 3);
    const int kiosk = parts[0].toInt();
    auto client = TestGateway::instance().murvexSource(parts[1].toStdString());
    ASSERT_TRUE(client->Connect()) << client->cLastError;
    std::cout << "connected" << std::endl;
    std::string command;
    while (std::getline(std::cin, command) && command != "end") {
        const int round = std::stoi(command);
        KioskDocument document;
        prepare(kiosk, round, parts[2].toStdString(), document);
        if (::testing::Test::HasFatalFailure())
            return;
        client->nIdUser = firstUser + round;
        std::cout << "ready " << round << std::endl;
        std::getline(std::cin, command);
        const PendingDocumentSend sent = SendPendingDocument(*client, *document.local, clonedStation, document.number,
                                                             "IN", makeDate(2026, 3, 4), "10:20", "", document.lines);
        std::cout << "done " << round << " " << sent.sent << " " << sent.nDoc << std::endl;
    }
}

// Two kiosk programs started as children of the test and told in step: at each round both
// make their document ready, then send it at the same moment.
class KioskPair
{
public:
    // Starts the children: variable set to "kiosk|database|rest(kiosk)", each running the test
    // `child` (the test program's own, as a filter).
    void start(const char *variable, const CatalogueFixture &f, const std::function<QString(int kiosk)> &rest,
               const char *child)
    {
        for (int kiosk = 1; kiosk <= 2; ++kiosk) {
            QProcess &process = m_children[kiosk - 1];
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(variable, QString::number(kiosk) + "|" + QString::fromStdString(f.database.name()) +
                                             "|" + rest(kiosk));
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + child});
        }
        // Connected before the test sets a fault on the server, whose count their requests
        // would take their part of.
        for (QProcess &process : m_children) {
            ASSERT_TRUE(process.waitForStarted(30000));
            ASSERT_FALSE(awaitLine(process, "connected").empty());
        }
    }

    // Plays a round: both kiosks send at once. Adds to outcome each kiosk that did not send or
    // whose lines (linesOf) the server does not hold exactly under user and the number it took.
    void playRound(int round, const CatalogueFixture &f, double user, const std::function<Rows(int kiosk)> &linesOf,
                   std::string &outcome)
    {
        tell(std::to_string(round));
        for (QProcess &child : m_children)
            ASSERT_FALSE(awaitLine(child, "ready " + std::to_string(round)).empty()) << "round " << round;
        tell("go");
        for (int kiosk = 1; kiosk <= 2; ++kiosk) {
            std::istringstream done(awaitLine(m_children[kiosk - 1], "done " + std::to_string(round)));
            std::string word;
            int doneRound = 0, sent = 0;
            long long number = 0;
            if (!(done >> word >> doneRound >> sent >> number))
                FAIL() << "kiosk " << kiosk << " did not finish round " << round;
            Rows expected;
            for (const Row &values : linesOf(kiosk))
                expected.push_back({values[LineNLinea], values[LineArticulo], values[LineCantidad]});
            expected.push_back({Value(double(expected.size() + 1)), Value(""), Value(0.0)});
            const Rows onServer = f.plain->QueryArray(
                "SELECT NLinea, Articulo, Cantidad FROM MvxLineas WHERE IdUser = ? AND Numero = ? ORDER BY NLinea",
                {Value(user), Value(double(number))});
            if (!sent || onServer != expected)
                outcome += " kiosk " + std::to_string(kiosk) + (sent ? " sent" : " not sent") + " as " +
                           std::to_string(number) + ", the server holding " + std::to_string(onServer.size()) +
                           " lines of " + std::to_string(expected.size()) + " under it;";
        }
    }

    // Counts a round that went wrong (a non-empty outcome), keeping the first one's words.
    void judge(int round, const std::string &outcome)
    {
        if (!outcome.empty() && failedRounds++ == 0)
            firstFailure = "round " + std::to_string(round) + ":" + outcome;
    }

    // Tells the children to end and waits for them.
    void finish()
    {
        tell("end");
        for (QProcess &child : m_children)
            EXPECT_TRUE(child.waitForFinished(60000));
    }

    int failedRounds = 0;
    std::string firstFailure;

private:
    // Each child told the line.
    void tell(const std::string &line)
    {
        for (QProcess &child : m_children) {
            child.write((line + "\n").c_str());
            child.waitForBytesWritten(10000);
        }
    }

    QProcess m_children[2];
};

}  // namespace

// Run by the child programs only: a kiosk that, for each round the test names, makes a data
// folder with its pending document 1, says it is ready, and sends the document at "go".
TEST(ClonedKioskChild, SendsItsDocumentAtEachSignal)
{
    serveKioskRounds(
        clonedKioskVariable, 1000, [](int kiosk, int round, const std::string &folder, KioskDocument &document) {
            document.local = std::make_unique<TSQLiteDataSource>(folder + "/round" + std::to_string(round) + ".db");
            ASSERT_TRUE(document.local->Connect());
            addDocumentTables(*document.local);
            document.lines = clonedKioskLines(kiosk, round);
            document.number = pendingDocument(*document.local, document.lines);
        });
}

// Two kiosks cloned from one data folder (same user, scanner, shop and document number, each
// its own send id) send at the same moment, 50 times: every time both documents are on the
// server, each exactly, one under the number and the other moved above it.
TEST(DocumentUploadGateway, TwoClonedKiosksSendingOneNumberTogetherKeepBothDocuments)
{
    CatalogueFixture f;
    TempDir folders[2];
    KioskPair kiosks;
    kiosks.start(
        clonedKioskVariable, f, [&](int kiosk) { return QString::fromStdString(folders[kiosk - 1].path()); },
        "ClonedKioskChild.*");
    if (HasFatalFailure())
        return;
    for (int round = 1; round <= clonedKioskRounds; ++round) {
        std::string outcome;
        kiosks.playRound(
            round, f, 1000.0 + round, [&](int kiosk) { return clonedKioskLines(kiosk, round); }, outcome);
        if (HasFatalFailure())
            return;
        const double headers =
            f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos WHERE IdUser = ?", Value(), {Value(1000.0 + round)})
                .number();
        const double lines =
            f.plain->QueryValue("SELECT count(*) FROM MvxLineas WHERE IdUser = ?", Value(), {Value(1000.0 + round)})
                .number();
        const double expectedLines = double(clonedKioskLines(1, round).size() + clonedKioskLines(2, round).size() + 2);
        if (headers != 2 || lines != expectedLines)
            outcome += " " + std::to_string(int(headers)) + " headers and " + std::to_string(int(lines)) +
                       " lines on the server;";
        kiosks.judge(round, outcome);
    }
    kiosks.finish();
    EXPECT_EQ(kiosks.failedRounds, 0) << "first: " << kiosks.firstFailure;
}

namespace {

// Set for the two child programs of the copied-folder test: "kiosk|database|folder of the
// rounds".
constexpr const char *copiedKioskVariable = "MURVEX_COPIED_KIOSK";
constexpr int copiedKioskRounds = 50;

// The folder of a round's kiosk: the one where the document was made (kiosk 1) or its copy.
std::string copiedKioskFolder(const std::string &rounds, int round, int kiosk)
{
    return rounds + "/round" + std::to_string(round) + (kiosk == 1 ? "/kiosco" : "/copia");
}

// The line both kiosks have from before the copy, and those each captured afterwards.
Rows copiedKioskLines(int kiosk, int round)
{
    Rows lines = {line(1, "R" + std::to_string(round) + "ANTES", 1)};
    for (int n = 2; n <= 2 + (round + kiosk) % 3; ++n)
        lines.push_back(line(n, "K" + std::to_string(kiosk) + "R" + std::to_string(round) + "L" + std::to_string(n),
                             kiosk * 10 + n));
    return lines;
}

// Run by a kiosk child: opens the company database that holds the document both kiosks share
// (pending, with the line from before the copy), and captures the kiosk's own lines into it.
void captureIntoSharedDocument(const std::string &databaseFile, int kiosk, int round, KioskDocument &document)
{
    document.local = std::make_unique<TSQLiteDataSource>(databaseFile);
    ASSERT_TRUE(document.local->Connect());
    document.number = int64_t(document.local->QueryValue("SELECT Numero FROM Documentos", Value(0)).number());
    document.lines = copiedKioskLines(kiosk, round);
    addLines(*document.local, document.number, Rows(document.lines.begin() + 1, document.lines.end()));
}

// Plays the rounds of two kiosks that share a pending document: before each round, share(round,
// user) makes kiosk 1's document and gives kiosk 2 a copy of it; both kiosks (children running
// the test `child` with variable set to "kiosk|database|rest") then capture lines of their own
// into it and send it at the same moment as user. Every round, both documents must be on the
// server, each exactly.
void playSharedDocumentRounds(CatalogueFixture &f, const char *variable, const QString &rest, const char *child,
                              int rounds, double firstUser, const std::function<void(int round, double user)> &share)
{
    KioskPair kiosks;
    kiosks.start(
        variable, f, [&](int) { return rest; }, child);
    if (::testing::Test::HasFatalFailure())
        return;
    for (int round = 1; round <= rounds; ++round) {
        const double user = firstUser + round;
        share(round, user);
        if (::testing::Test::HasFatalFailure())
            return;
        std::string outcome;
        kiosks.playRound(
            round, f, user, [&](int kiosk) { return copiedKioskLines(kiosk, round); }, outcome);
        if (::testing::Test::HasFatalFailure())
            return;
        const double headers =
            f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos WHERE IdUser = ?", Value(), {Value(user)}).number();
        if (headers != 2)
            outcome += " " + std::to_string(int(headers)) + " headers on the server;";
        kiosks.judge(round, outcome);
    }
    kiosks.finish();
    EXPECT_EQ(kiosks.failedRounds, 0) << "first: " << kiosks.firstFailure;
}

}  // namespace

// Run by the child programs only: a kiosk that, for each round the test names, opens its data
// folder, captures its own lines into the pending document, says it is ready and sends the
// document at "go".
TEST(CopiedKioskChild, SendsItsDocumentAtEachSignal)
{
    serveKioskRounds(
        copiedKioskVariable, 2000, [](int kiosk, int round, const std::string &rounds, KioskDocument &document) {
            captureIntoSharedDocument(copiedKioskFolder(rounds, round, kiosk) + "/Murvex.db", kiosk, round, document);
        });
}

// A send of a document fails (its answer lost at a request that changes from round to round,
// so the server holds anything from nothing to the whole document under the document's send
// id), then the data folder is copied to a second kiosk. Both kiosks capture lines of their own
// into the document and send it at the same moment, 50 times: every time both documents are
// on the server, each exactly, one under the number and the other moved to another.
TEST(DocumentUploadGateway, TwoKiosksFromOneFolderCopiedAfterAFailedSendKeepBothDocuments)
{
    CatalogueFixture f;
    TempDir rounds;
    playSharedDocumentRounds(
        f, copiedKioskVariable, QString::fromStdString(rounds.path()), "CopiedKioskChild.*", copiedKioskRounds, 2000,
        [&](int round, double user) {
            const std::string folder = copiedKioskFolder(rounds.path(), round, 1);
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
            {
                TSQLiteDataSource local(folder + "/Murvex.db");
                ASSERT_TRUE(local.Connect());
                addDocumentTables(local);
                const Rows before = {copiedKioskLines(1, round).front()};
                const int64_t number = pendingDocument(local, before);
                f.client->nIdUser = int64_t(user);
                TestGateway::instance().setFault(f.database.name(), "error_after", 1 + round % 7);
                ASSERT_FALSE(SendPendingDocument(*f.client, local, clonedStation, number, "IN", makeDate(2026, 3, 4),
                                                 "10:20", "", before)
                                 .sent);
                TestGateway::instance().setFault(f.database.name(), "error_after", 0);
                ASSERT_FALSE(local.QueryValue("SELECT IdEnvio FROM Documentos", Value("")).text().empty());
            }
            const std::string copy = copiedKioskFolder(rounds.path(), round, 2);
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy)));
            ASSERT_TRUE(QFile::copy(QString::fromStdString(folder + "/Murvex.db"),
                                    QString::fromStdString(copy + "/Murvex.db")));
        });
}

namespace {

// Set for the two child programs of the cloned-image test: "kiosk|database|folder".
constexpr const char *imageKioskVariable = "MURVEX_IMAGE_KIOSK";
constexpr int imageKioskRounds = 20;

// A round's company database of a kiosk cloned from one disk image: both lie in one folder, so
// the host, the machine and the folder (path and inode) are the same for both.
std::string imageKioskDatabase(const std::string &folder, int round, int kiosk)
{
    return folder + "/round" + std::to_string(round) + "-kiosco" + std::to_string(kiosk) + ".db";
}

}  // namespace

// Run by the child programs only: a kiosk of a cloned image that, for each round the test names,
// opens its company database, captures its own lines into the pending document, says it is
// ready and sends the document at "go".
TEST(ImageKioskChild, SendsItsDocumentAtEachSignal)
{
    serveKioskRounds(
        imageKioskVariable, 4000, [](int kiosk, int round, const std::string &folder, KioskDocument &document) {
            captureIntoSharedDocument(imageKioskDatabase(folder, round, kiosk), kiosk, round, document);
        });
}

// A disk image is cloned while a document is pending (its send id drawn already); both kiosks
// capture lines of their own into it and send it at the same moment, 20 times: every time both
// documents are on the server, each exactly, one under the number and the other moved.
TEST(DocumentUploadGateway, TwoKiosksOfOneClonedImageSendingAtOnceKeepBothDocuments)
{
    CatalogueFixture f;
    TempDir folder;
    playSharedDocumentRounds(
        f, imageKioskVariable, QString::fromStdString(folder.path()), "ImageKioskChild.*", imageKioskRounds, 4000,
        [&](int round, double) {
            {
                TSQLiteDataSource local(imageKioskDatabase(folder.path(), round, 1));
                ASSERT_TRUE(local.Connect());
                addDocumentTables(local);
                const int64_t number = pendingDocument(local, {copiedKioskLines(1, round).front()});
                ASSERT_FALSE(TMurvexModule::documentSendId(local, number).empty());
            }
            ASSERT_TRUE(QFile::copy(QString::fromStdString(imageKioskDatabase(folder.path(), round, 1)),
                                    QString::fromStdString(imageKioskDatabase(folder.path(), round, 2))));
        });
}

namespace {

// Set for a kiosk child that sends its pending document once: "database|company database
// file|version" (version: empty for this one, `earlier` for an earlier version's upload).
constexpr const char *resendingKioskVariable = "MURVEX_RESENDING_KIOSK";
constexpr const char *earlierVersion = "earlier";
// The user the resend test's documents go under.
constexpr double resendingUser = 3000;

// The pending document of the resend test, number 1 of its kiosk.
Rows resentLines()
{
    return {line(1, "ANTES1", 3), line(2, "ANTES2", 1), line(3, "ANTES3", 2)};
}

// One send of a kiosk program, started as a child of the test (through the wrapper, when given:
// a program and its arguments, ending where the child's program goes), with the fault set on
// the server once it has connected; version as resendingKioskVariable says. Answers whether it
// said "sent", and its number.
std::pair<bool, long long> sendFromChild(const CatalogueFixture &f, const std::string &databaseFile,
                                         const QStringList &wrapper, int lostAt, const char *version = "")
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(resendingKioskVariable, QString::fromStdString(f.database.name()) + "|" +
                                                   QString::fromStdString(databaseFile) + "|" + version);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments = wrapper;
    arguments << QCoreApplication::applicationFilePath() << "--gtest_filter=ResendingKioskChild.*";
    child.start(arguments.takeFirst(), arguments);
    std::pair<bool, long long> outcome{false, 0};
    EXPECT_TRUE(child.waitForStarted(30000));
    EXPECT_FALSE(awaitLine(child, "connected").empty());
    TestGateway::instance().setFault(f.database.name(), "error_after", lostAt);
    child.write("go\n");
    child.waitForBytesWritten(10000);
    std::istringstream done(awaitLine(child, "done"));
    std::string word;
    int sent = 0;
    EXPECT_TRUE(bool(done >> word >> sent >> outcome.second)) << "the kiosk did not finish";
    outcome.first = sent != 0;
    TestGateway::instance().setFault(f.database.name(), "error_after", 0);
    child.closeWriteChannel();
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    return outcome;
}

// What serverDocument gives for a document the kiosk children sent under the number (the
// resend test's user, scanner 7, shop 1, its time 10:20): its header with the send id, its lines
// and the closing line.
std::string sentByAKioskChild(int64_t nDoc, const std::string &sendId, const Rows &lines)
{
    std::string expected = sentDocument(nDoc, sendId, lines);
    for (size_t at = expected.find("[42:"); at != std::string::npos; at = expected.find("[42:", at))
        expected.replace(at + 1, 2, std::to_string(int64_t(resendingUser)));
    return expected;
}

}  // namespace

// Run by the child programs only: a kiosk that opens its company database, connects, and at
// "go" sends its pending document, header and lines as the database holds them, and says what
// became of it. As an earlier version, it uploads the document under the id the document holds
// (drawn once per document, which a copy of the folder carries along), or under none when it
// holds none (before send ids), and judges no server copy.
TEST(ResendingKioskChild, SendsItsDocumentAtTheSignal)
{
    const QByteArray setting = qgetenv(resendingKioskVariable);
    if (setting.isEmpty())
        GTEST_SKIP() << "only run as a child of the resend test";
    const QList<QByteArray> parts = setting.split('|');
    ASSERT_EQ(parts.size(), 3);
    TSQLiteDataSource local(parts[1].toStdString());
    ASSERT_TRUE(local.Connect());
    const Row header = local.QueryRow("SELECT Numero, Tipo, Fecha, Hora, Vendedor, IdEnvio FROM Documentos");
    ASSERT_EQ(header.size(), 6u);
    const int64_t number = int64_t(header[0].number());
    std::string storedDate = header[2].text();
    std::erase(storedDate, '-');
    const Date fecha = header[2].isDate() ? header[2].date() : STOD(storedDate);
    const Rows lines = local.QueryArray("SELECT " + sentLineColumns.select() + " FROM Lineas WHERE Numero=?"
                                        " ORDER BY NLinea", {Value(double(number))});
    auto client = TestGateway::instance().murvexSource(parts[0].toStdString());
    ASSERT_TRUE(client->Connect()) << client->cLastError;
    client->nIdUser = int64_t(resendingUser);
    std::cout << "connected" << std::endl;
    std::string command;
    std::getline(std::cin, command);
    PendingDocumentSend sent{false, number, {}};
    if (parts[2] == earlierVersion) {
        const std::string heldId = header[5].text(), uploadId = heldId.empty() ? "SinIdDeEnvio" : heldId;
        sent.sent = bool(SendDocument(*client, clonedStation, uploadId, double(number), header[1].text(), fecha,
                                      header[3].text(), header[4].text(), lines));
        if (heldId.empty())
            sent.sent = sent.sent && client->Execute("UPDATE MvxDocumentos SET IdEnvio = NULL WHERE IdEnvio = '" +
                                                     uploadId + "'");
    } else {
        sent = SendPendingDocument(*client, local, clonedStation, number, header[1].text(), fecha, header[3].text(),
                                   header[4].text(), lines);
    }
    std::cout << "done " << sent.sent << " " << sent.nDoc << std::endl;
}

// A send's answer is lost at each request in turn, so the server holds anything from nothing to
// the whole document; then the data folder or the machine changes, and another run of the
// program sends the document again. Whatever changed, the server ends with the document once,
// exactly, and no header without its lines.
TEST(DocumentUploadGateway, AfterALostAnswerTheDocumentIsOnceWhateverChangedBeforeTheResend)
{
    CatalogueFixture f;
    TempDir rounds;
    // Requests of a whole send, counted on a first one.
    int requests = 0;
    {
        const std::string folder = rounds.path() + "/cuenta";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        TSQLiteDataSource local(folder + "/Murvex.db");
        ASSERT_TRUE(local.Connect());
        addDocumentTables(local);
        const int64_t number = pendingDocument(local, resentLines());
        f.client->nIdUser = int64_t(resendingUser);
        const int before = TestGateway::instance().requestCount(f.database.name());
        ASSERT_TRUE(SendPendingDocument(*f.client, local, clonedStation, number, "IN", makeDate(2026, 3, 4), "10:20",
                                        "", resentLines())
                        .sent);
        requests = TestGateway::instance().requestCount(f.database.name()) - before;
        ASSERT_GE(requests, 6);
    }
    const QString newMachineId = QString::fromStdString(rounds.path() + "/machine-id");
    {
        QFile id(newMachineId);
        ASSERT_TRUE(id.open(QIODevice::WriteOnly));
        id.write("0123456789abcdef0123456789abcdef\n");
    }
    // A change: how the folder moves (from the folder, answers where it is now), and the wrapper
    // the resending program runs in.
    struct Case
    {
        const char *change;
        std::function<QString(const QString &folder)> move;
        QStringList wrapper;
    };
    const auto stays = [](const QString &folder) { return folder; };
    const Case cases[] = {
        {"nothing", stays, {}},
        {"the folder renamed", [](const QString &folder) {
             const QString renamed = folder + "-renombrada";
             return QDir().rename(folder, renamed) ? renamed : QString();
         }, {}},
        {"the folder moved into another", [](const QString &folder) {
             const QString moved = folder + "-otra/kiosco";
             return QDir().mkpath(folder + "-otra") && QDir().rename(folder, moved) ? moved : QString();
         }, {}},
        {"the folder restored from a backup", [](const QString &folder) {
             const QString backup = folder + "-copia";
             const bool restored = QDir().mkpath(backup) &&
                                   QFile::copy(folder + "/Murvex.db", backup + "/Murvex.db") &&
                                   QDir(folder).removeRecursively() && QDir().mkpath(folder) &&
                                   QFile::copy(backup + "/Murvex.db", folder + "/Murvex.db");
             return restored ? folder : QString();
         }, {}},
        {"the host renamed", stays,
         {"unshare", "-r", "--uts", "sh", "-c", "hostname otro-kiosco && exec \"$@\"", "sh"}},
        {"the machine id changed", stays,
         {"unshare", "-r", "-m", "sh", "-c",
          "for id in /etc/machine-id /var/lib/dbus/machine-id; do [ ! -e $id ] || mount --bind \"" + newMachineId +
              "\" $id || exit 1; done; exec \"$@\"",
          "sh"}},
    };
    int failed = 0;
    std::string firstFailure;
    int round = 0;
    for (const Case &c : cases)
        for (int lost = 1; lost <= requests; ++lost) {
            ++round;
            const std::string where = std::string(c.change) + ", the answer lost at request " + std::to_string(lost);
            f.server("DELETE FROM MvxDocumentos");
            f.server("DELETE FROM MvxLineas");
            QString folder = QString::fromStdString(rounds.path() + "/round" + std::to_string(round));
            ASSERT_TRUE(QDir().mkpath(folder));
            {
                TSQLiteDataSource local(fromQt(folder) + "/Murvex.db");
                ASSERT_TRUE(local.Connect());
                addDocumentTables(local);
                pendingDocument(local, resentLines());
            }
            sendFromChild(f, fromQt(folder) + "/Murvex.db", {}, lost);
            folder = c.move(folder);
            ASSERT_FALSE(folder.isEmpty()) << where;
            const auto [sent, number] = sendFromChild(f, fromQt(folder) + "/Murvex.db", c.wrapper, 0);
            if (HasFailure())
                return;
            const Rows headers = f.plain->QueryArray("SELECT Numero, (SELECT COUNT(*) FROM MvxLineas l WHERE"
                                                     " l.IdUser = h.IdUser AND l.Numero = h.Numero) FROM MvxDocumentos h");
            const std::string onServer = serverDocument(*f.plain, double(number));
            std::string sendId;
            if (!headers.empty())
                sendId = f.plain->QueryValue("SELECT IdEnvio FROM MvxDocumentos LIMIT 1").text();
            const std::string expected = sentByAKioskChild(number, sendId, resentLines());
            if (!sent || headers.size() != 1 || onServer != expected) {
                std::string held;
                for (const Row &header : headers)
                    held += " document " + header[0].toString() + " with " + header[1].toString() + " lines;";
                if (failed++ == 0)
                    firstFailure = where + (sent ? ": sent" : ": not sent") + ", the server holding" + held;
            }
        }
    EXPECT_EQ(failed, 0) << "of " << round << " rounds; first: " << firstFailure;
}

// A document pending on one device (A 3, B 1, C 2) whose data folder was copied to another
// device, or whose disk was cloned. The other device changed the document and sent it first, as
// an earlier version (under no send id, or under the id drawn once for the document, which both
// copies hold) or as this one; then this device sends its own, unchanged. Each device is a
// program of its own. Whatever the other device's copy on the server holds, its header and
// lines stay as they are. Where it changed a line or the header, or sent as an earlier version
// (which kept nothing of a deleted line), it is another document, and this one is sent whole
// under a number of its own; where this version sent it with more lines scanned, it holds this
// document whole, and this one is not sent again (its lines would count twice).
TEST(DocumentUploadGateway, AnotherDevicesCopyOfASharedDocumentKeepsItsLinesWhenThisOneIsSent)
{
    CatalogueFixture f;
    TempDir rounds;
    const Rows shared = {line(1, "A", 3), line(2, "B", 1), line(3, "C", 2)};
    struct Change
    {
        const char *what;
        std::function<void(TDataSource &other, int64_t number)> make;
        bool holdsThisDocument = false;  // the other's copy holds each line of this one as it is
    };
    const Change changes[] = {
        {"D and E scanned there",
         [](TDataSource &other, int64_t number) { addLines(other, number, {line(4, "D", 1), line(5, "E", 4)}); },
         true},
        {"every line counted 9 there",
         [](TDataSource &other, int64_t) { ASSERT_TRUE(other.Execute("UPDATE Lineas SET Cantidad=9")); }},
        {"B and C deleted there, A counted 5",
         [](TDataSource &other, int64_t) {
             for (const char *sql : {"INSERT INTO LineasBorradas SELECT * FROM Lineas WHERE NLinea>1",
                                     "DELETE FROM Lineas WHERE NLinea>1", "UPDATE Lineas SET Cantidad=5"})
                 ASSERT_TRUE(other.Execute(sql)) << sql;
         }},
        {"another seller there, D scanned",
         [](TDataSource &other, int64_t number) {
             ASSERT_TRUE(other.Execute("UPDATE Documentos SET Vendedor='V2'"));
             addLines(other, number, {line(4, "D", 1)});
         }},
    };
    struct Version
    {
        const char *what;
        const char *version;  // of the other device's program
        const char *heldId;   // the id both copies hold; none: one drawn by this version
    };
    const Version versions[] = {
        {"an earlier version, before send ids", earlierVersion, ""},
        {"an earlier version, under the id drawn once for the document", earlierVersion, "PruebaEnvio0000000000001"},
        {"this version", "", nullptr},
    };
    int round = 0;
    for (const Version &version : versions)
        for (const Change &change : changes) {
            SCOPED_TRACE(std::string(change.what) + ", sent by " + version.what);
            ++round;
            f.server("DELETE FROM MvxDocumentos");
            f.server("DELETE FROM MvxLineas");
            const std::string here = rounds.path() + "/round" + std::to_string(round) + "-aqui.db";
            const std::string there = rounds.path() + "/round" + std::to_string(round) + "-otro.db";
            {
                TSQLiteDataSource local(here);
                ASSERT_TRUE(local.Connect());
                addDocumentTables(local);
                const int64_t number = pendingDocument(local, shared);
                if (version.heldId)
                    ASSERT_TRUE(local.Execute("UPDATE Documentos SET IdEnvio=?", {Value(version.heldId)}));
                else
                    ASSERT_FALSE(TMurvexModule::documentSendId(local, number).empty());
            }
            ASSERT_TRUE(QFile::copy(QString::fromStdString(here), QString::fromStdString(there)));
            {
                TSQLiteDataSource other(there);
                ASSERT_TRUE(other.Connect());
                change.make(other, int64_t(other.QueryValue("SELECT Numero FROM Documentos").number()));
                if (HasFatalFailure())
                    return;
            }

            const auto [otherSent, otherNumber] = sendFromChild(f, there, {}, 0, version.version);
            ASSERT_TRUE(otherSent);
            const std::string othersCopy = serverDocument(*f.plain, double(otherNumber));
            ASSERT_NE(othersCopy, "");

            const auto [sent, number] = sendFromChild(f, here, {}, 0);
            EXPECT_TRUE(sent);
            EXPECT_EQ(serverDocument(*f.plain, double(otherNumber)), othersCopy) << "the other device's copy stays";
            if (change.holdsThisDocument && !version.heldId) {
                EXPECT_EQ(number, otherNumber) << "nothing sent under another number";
                EXPECT_EQ(f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 1);
                continue;
            }
            EXPECT_NE(number, otherNumber);
            TSQLiteDataSource local(here);
            ASSERT_TRUE(local.Connect());
            const std::string sendId = local.QueryValue("SELECT IdEnvio FROM Documentos").text();
            EXPECT_EQ(serverDocument(*f.plain, double(number)), sentByAKioskChild(number, sendId, shared))
                << "this document whole, under its own number";
            EXPECT_EQ(f.plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 2);
        }
}

// After the numbering went round: other devices hold 1 to 5 and the column's last number, and
// this document, pending as 3, finds 3 taken. It moves to a number free here and on the server
// (6), and is sent there; the other rows stay.
TEST(DocumentUploadGateway, AfterTheNumberingWentRoundATakenDocumentMovesToANumberFreeOnBothSides)
{
    CatalogueFixture f;
    addDocumentTables(*f.local);
    for (const int64_t number : {int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(5),
                                 TMurvexModule::highestDocumentNumber}) {
        f.server(std::string(anotherDevicesHeader).replace(std::string(anotherDevicesHeader).find('?'), 1,
                                                           std::to_string(number)));
        f.server("INSERT INTO MvxLineas (IdUser, IdScanner, Tienda, Numero, NLinea, Articulo, Cantidad) VALUES (42, 7,"
                 " '1', " + std::to_string(number) + ", 1, 'AJENO', 4)");
    }
    const std::string otherRows =
        "SELECT CONCAT_WS(':', h.Numero, h.IdEnvio, l.NLinea, l.Articulo, l.Cantidad) FROM MvxDocumentos h JOIN MvxLineas l"
        " ON l.IdUser = h.IdUser AND l.IdScanner = h.IdScanner AND l.Numero = h.Numero WHERE h.Numero <> 6"
        " ORDER BY h.Numero";
    const Rows before = f.plain->QueryArray(otherRows);
    ASSERT_EQ(before.size(), 6u);
    const Rows lines = {line(1, "A", 3)};
    f.local->Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor) VALUES(3,'IN','2026-03-04','10:20','')");
    addLines(*f.local, 3, lines);
    f.local->Execute("INSERT INTO sqlite_sequence(name,seq) VALUES('Documentos',3)");

    const PendingDocumentSend sent = SendPendingDocument(*f.client, *f.local, station, 3, "IN", makeDate(2026, 3, 4),
                                                         "10:20", "", lines);
    EXPECT_TRUE(sent.sent) << sent.refusal;
    EXPECT_EQ(sent.nDoc, 6);
    const std::string sendId = f.local->QueryValue("SELECT IdEnvio FROM Documentos").text();
    EXPECT_EQ(serverDocument(*f.plain, 6), sentDocument(6, sendId, lines));
    EXPECT_EQ(f.plain->QueryArray(otherRows), before) << "the other devices' rows stay";
}
