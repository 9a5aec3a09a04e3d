// The document upload and the grouped bulk execution against the test gateway and MariaDB.
#include "CatalogueFixture.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "serverlink/DocumentUpload.h"

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(SendDocument(*f.client, station, 15, "IN", makeDate(2026, 3, 4), "10:20", "V1", {}));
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
    ASSERT_TRUE(SendDocument(*f.client, station, 16, "EN", makeDate(2026, 3, 4), "10:20", seller, lines));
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
    ASSERT_TRUE(SendDocument(*f.client, station, 17, "LR", makeDate(2026, 3, 4), "10:20", "V1", lines));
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
    EXPECT_FALSE(SendDocument(*f.client, station, 18, "IN", makeDate(2026, 3, 4), "10:20", "V1", {line(1, "A", 1)}));
    // Four header inserts, each preceded by the deletion of the copy, which runs once more.
    EXPECT_EQ(f.requests("EXECUTEMANY") - batchesBefore, 4);
    EXPECT_EQ(f.requests("EXECUTE") - deletesBefore, 10);
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM MvxLineas").number(), 0);
}

TEST(DocumentUploadGateway, ResendReplacesTheServerCopy)
{
    CatalogueFixture f;
    ASSERT_TRUE(SendDocument(*f.client, station, 19, "IN", makeDate(2026, 3, 4), "10:20", "V1",
                             {line(1, "A", 1), line(2, "B", 2)}));
    ASSERT_TRUE(SendDocument(*f.client, station, 19, "IN", makeDate(2026, 3, 4), "10:25", "V1", {line(1, "A", 5)}));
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
    EXPECT_FALSE(SendDocument(*f.client, MurvexStation{0, "1"}, 1, "IN", makeDate(2026, 3, 4), "10:20", "", lines));
    EXPECT_FALSE(SendDocument(*second, MurvexStation{0, "1"}, 1, "IN", makeDate(2026, 3, 4), "10:30", "", lines));
    EXPECT_EQ(TestGateway::instance().requestCount(f.database.name()), before) << "nothing reaches the server";

    EXPECT_TRUE(SendDocument(*f.client, MurvexStation{1, "1"}, 1, "IN", makeDate(2026, 3, 4), "10:20", "", lines));
    EXPECT_TRUE(SendDocument(*second, MurvexStation{2, "1"}, 1, "IN", makeDate(2026, 3, 4), "10:30", "",
                             {line(1, "B2", 5), line(2, "B3", 1)}));
    EXPECT_EQ(f.plain->QueryArray("SELECT IdScanner, Numero, Hora FROM MvxDocumentos ORDER BY IdScanner"),
              (Rows{{Value(1.0), Value(1.0), Value("10:20")}, {Value(2.0), Value(1.0), Value("10:30")}}));
    EXPECT_EQ(f.plain->QueryArray("SELECT IdScanner, COUNT(*) FROM MvxLineas GROUP BY IdScanner ORDER BY IdScanner"),
              (Rows{{Value(1.0), Value(2.0)}, {Value(2.0), Value(3.0)}}));
    EXPECT_EQ(highestServerDocument(*f.client, 1), 1);
    EXPECT_EQ(highestServerDocument(*f.client, 3), 0);
}
