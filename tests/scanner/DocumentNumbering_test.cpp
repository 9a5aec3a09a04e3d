// After a rebuild the company database numbers its documents from its own records; the first
// connection raises the numbering above the server's, moving documents made meanwhile.
#include "ScannerDatabase.h"
#include "tests/support/TempDir.h"

#include "common/Dates.h"

#include <random>
#include <set>

namespace {

class DocumentNumbering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = buildScannerDatabase(m_dir.file("Murvex.db"));
        ASSERT_TRUE(db);
        db->Execute("INSERT INTO Config(Nombre) VALUES('Prueba')");
        TMurvexModule().InitDB(*db, 0);
    }
    void TearDown() override
    {
        db.reset();
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
    }

    double newDocument()
    {
        const std::optional<int64_t> number =
            TMurvexModule::insertDocument(*db, "IN", makeDate(2026, 12, 14), "10:00", "");
        EXPECT_TRUE(number);
        return number ? double(*number) : 0;
    }
    void addLine(double numero, int nLinea)
    {
        db->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(?,?,'A'||?,1)",
                    {Value(numero), Value(nLinea), Value(nLinea)});
    }
    Rows linesOf(double numero)
    {
        return db->QueryArray("SELECT NLinea, Articulo FROM Lineas WHERE Numero=? ORDER BY NLinea", {Value(numero)});
    }

    TempDir m_dir;
    std::unique_ptr<TSQLiteDataSource> db;
};

}  // namespace

TEST_F(DocumentNumbering, ARebuiltDatabaseWaitsForTheCheckThenMovesAboveTheServer)
{
    EXPECT_TRUE(TMurvexModule::numberingCheckPending(*db));
    ASSERT_EQ(newDocument(), 1);
    ASSERT_EQ(newDocument(), 2);
    ASSERT_EQ(newDocument(), 3);
    addLine(1, 1);
    addLine(1, 2);
    addLine(3, 1);

    // The server holds 1 and 2 of this user and scanner: 1 and 2 here move up, lines with them.
    TMurvexModule::raiseDocumentNumbering(*db, 2);
    EXPECT_FALSE(TMurvexModule::numberingCheckPending(*db));
    EXPECT_EQ(db->QueryArray("SELECT Numero FROM Documentos ORDER BY Numero"),
              (Rows{{Value(3.0)}, {Value(4.0)}, {Value(5.0)}}));
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(1), 4);
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(2), 5);
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(3), 3);
    EXPECT_EQ(linesOf(4), (Rows{{Value(1.0), Value("A1")}, {Value(2.0), Value("A2")}}));
    EXPECT_EQ(linesOf(3), (Rows{{Value(1.0), Value("A1")}}));
    EXPECT_TRUE(linesOf(1).empty());
    EXPECT_EQ(newDocument(), 6);
}

TEST_F(DocumentNumbering, OnlyDocumentsTheServerMayHoldMoveAndNewOnesFollow)
{
    const struct
    {
        double serverHighest;
        Rows pending;  // documents 1 and 2 afterwards
        double next;
    } cases[] = {
        {0, {{Value(1.0)}, {Value(2.0)}}, 3},
        {1, {{Value(2.0)}, {Value(3.0)}}, 4},
        {2, {{Value(3.0)}, {Value(4.0)}}, 5},
        {40, {{Value(41.0)}, {Value(42.0)}}, 43},
    };
    for (const auto &c : cases) {
        db->Execute("DELETE FROM Documentos");
        db->Execute("UPDATE sqlite_sequence SET seq=0 WHERE name='Documentos'");
        newDocument();
        newDocument();
        TMurvexModule::raiseDocumentNumbering(*db, c.serverHighest);
        EXPECT_EQ(db->QueryArray("SELECT Numero FROM Documentos ORDER BY Numero"), c.pending) << c.serverHighest;
        EXPECT_EQ(newDocument(), c.next) << c.serverHighest;
    }
}

TEST_F(DocumentNumbering, DocumentsKeptThroughARebuildKeepTheirNumbers)
{
    TMurvexModule::raiseDocumentNumbering(*db, 0);
    newDocument();
    newDocument();
    addLine(2, 1);
    // A rebuild: documents 1 and 2 were numbered before it, in step with the server (2 may
    // even be there half sent); only what is numbered afterwards is checked.
    TMurvexModule().InitDB(*db, 0);
    EXPECT_TRUE(TMurvexModule::numberingCheckPending(*db));
    ASSERT_EQ(newDocument(), 3);
    TMurvexModule::raiseDocumentNumbering(*db, 3);
    EXPECT_EQ(db->QueryArray("SELECT Numero FROM Documentos ORDER BY Numero"),
              (Rows{{Value(1.0)}, {Value(2.0)}, {Value(4.0)}}));
    EXPECT_EQ(linesOf(2), (Rows{{Value(1.0), Value("A1")}}));
}

// A new document takes the next number free here after the last one given, within the
// server's column: past its end the numbering goes on from 1, passing over the numbers that
// pending documents and kept sent copies hold.
TEST_F(DocumentNumbering, NewDocumentsAreNumberedWithinTheServersColumn)
{
    const struct
    {
        const char *how;
        double lastGiven;
        std::vector<double> pending, sent;
        std::vector<double> next;  // the next three new documents
    } cases[] = {
        {"the column's last number is free", 2147483646, {}, {}, {2147483647, 1, 2}},
        {"the last number was given", 2147483647, {}, {2147483647}, {1, 2, 3}},
        {"a number above the column was given (an earlier version)", 2147483648, {2147483648}, {}, {1, 2, 3}},
        {"low numbers still held", 2147483647, {2, 5}, {1, 3, 2147483647}, {4, 6, 7}},
        {"a sent copy ahead of the numbering", 10, {}, {11, 12}, {13, 14, 15}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        for (const char *table : {"Documentos", "Enviados", "Lineas"})
            db->Execute(std::string("DELETE FROM ") + table);
        for (double number : c.pending)
            db->Execute("INSERT INTO Documentos(Numero,Tipo) VALUES(?,'IN')", {Value(number)});
        for (double number : c.sent)
            db->Execute("INSERT INTO Enviados(Numero,Tipo) VALUES(?,'IN')", {Value(number)});
        db->Execute("UPDATE sqlite_sequence SET seq=? WHERE name='Documentos'", {Value(c.lastGiven)});
        for (double expected : c.next)
            EXPECT_EQ(newDocument(), expected);
    }
}

// A form follows its document to the number it moved to; once the numbering has gone round
// and gives the old number to a new document, that number names the new one.
TEST_F(DocumentNumbering, ANumberGivenAgainNamesTheNewDocument)
{
    TMurvexModule::raiseDocumentNumbering(*db, 0);
    ASSERT_EQ(newDocument(), 1);
    const auto serverHoldsNothing = [](int64_t from) { return from; };
    EXPECT_EQ(TMurvexModule::moveToFreeNumber(*db, 1, 2147483646, serverHoldsNothing), std::optional<int64_t>(2147483647));
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(1), 2147483647);
    ASSERT_EQ(newDocument(), 1);
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(1), 1);
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(2147483647), 2147483647);
    EXPECT_EQ(TMurvexModule::moveToFreeNumber(*db, 1, 0, serverHoldsNothing), std::optional<int64_t>(2));
    EXPECT_EQ(TMurvexModule::currentDocumentNumber(1), 2);
}

// The next free number of places that hold numbers, on generated cases: the first number after
// the last one given, round past the end, that no place holds; none when they hold them all.
TEST(DocumentNumbers, NextFreeNumberGoesRoundPastTheEnd)
{
    std::mt19937 random(20261215);
    constexpr int64_t highest = 12;
    for (int round = 0; round < 2000; ++round) {
        std::set<int64_t> held[2];
        const int density = int(random() % 100);
        for (std::set<int64_t> &place : held)
            for (int64_t n = 1; n <= highest; ++n)
                if (int(random() % 100) < density)
                    place.insert(n);
        const int64_t after = int64_t(random() % (highest + 3));
        std::optional<int64_t> expected;
        for (int64_t step = 1; step <= highest && !expected; ++step) {
            const int64_t n = (after >= 1 && after < highest ? after : 0) + step;
            const int64_t candidate = (n - 1) % highest + 1;
            if (!held[0].count(candidate) && !held[1].count(candidate))
                expected = candidate;
        }
        std::vector<TMurvexModule::NumberPlace> places;
        for (const std::set<int64_t> &place : held)
            places.push_back([&place](int64_t from) {
                while (place.count(from))
                    ++from;
                return from;
            });
        EXPECT_EQ(TMurvexModule::nextFreeNumber(after, places, highest), expected)
            << "after " << after << ", round " << round;
    }
}

// Two places whose numbers interleave far (one holds the odd numbers up to 4001, the other the
// even ones up to 4000): the search goes on until it finds 4002, the first number both have
// free, never saying that none is free.
TEST(DocumentNumbers, NextFreeNumberFindsAFreeNumberPastALongInterleaving)
{
    const auto holding = [](int64_t first, int64_t last) {
        return [first, last](int64_t from) {
            return from >= first && from <= last && (from - first) % 2 == 0 ? from + 1 : from;
        };
    };
    EXPECT_EQ(TMurvexModule::nextFreeNumber(0, {holding(1, 4001), holding(2, 4000)}), std::optional<int64_t>(4002));
    EXPECT_EQ(TMurvexModule::nextFreeNumber(4001, {holding(1, 4001), holding(2, 4000)}), std::optional<int64_t>(4002));
}
