// After a rebuild the company database numbers its documents from its own records; the first
// connection raises the numbering above the server's, moving documents made meanwhile.
#include "ScannerDatabase.h"
#include "tests/support/TempDir.h"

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
        db->Execute("INSERT INTO Documentos(Tipo,Fecha,Hora,Vendedor) VALUES('IN','2026-12-14','10:00','')");
        return double(db->LastInsertRowId());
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
