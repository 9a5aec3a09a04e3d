// The document upload and the grouped bulk execution against the test gateway and MariaDB.
#include "CatalogueFixture.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/MurvexModule.h"
#include "data/TableSql.h"
#include "serverlink/DocumentUpload.h"

#include <gtest/gtest.h>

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
        if (table.name == "Documentos" || table.name == "Lineas" || table.name == "Enviados" ||
            table.name == "EnviadosLineas")
            db.Execute(createTableSql(table.name, table.columns));
}

// A pending document with the lines; answers its number.
int64_t pendingDocument(TDataSource &db, const Rows &lines)
{
    db.Execute("INSERT INTO Documentos(Tipo,Fecha,Hora,Vendedor) VALUES('IN','2026-03-04','10:20','')");
    const int64_t number = db.LastInsertRowId();
    for (const Row &values : lines) {
        Params params = {Value(double(number))};
        params.insert(params.end(), values.begin(), values.end());
        db.Execute("INSERT INTO Lineas(Numero,NLinea,Fecha,Hora,Articulo,CBarras,Cantidad,Precio,Importe,Estado,"
                   "Variacion,FechaIni,HoraIni,StockIni) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   params);
    }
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
// error): the document keeps its number and send id, and the next send on the same client
// replaces the server's copy, which then holds the document once, exactly.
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
        EXPECT_EQ(serverRows(*f.plain), whole);
        EXPECT_EQ(f.local->QueryValue("SELECT IdEnvio FROM Documentos WHERE Numero=?", Value(), {Value(double(number))})
                      .text(),
                  sendIdOfDocument);
        EXPECT_TRUE(f.client->cBatchData.empty());
    }
}
