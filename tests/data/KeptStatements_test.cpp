// Statements prepared once and kept by the connection: each run answers as a fresh query
// would, with its own values, after changes to the rows and to the schema, after errors,
// and across a new connection.
#include "DataTestSupport.h"
#include "TempDir.h"
#include "common/Dates.h"
#include "data/SQLiteDataSource.h"

#include <gtest/gtest.h>

TEST(KeptStatements, AnswerAsAFreshQueryWould)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE Articulos(Codigo TEXT PRIMARY KEY, Nombre TEXT, Precio REAL, Alta DATE)");
    db.Execute("INSERT INTO Articulos VALUES('A1','Tornillo',0.25,'2024-03-15'),('B2','Tuerca',NULL,NULL),"
               "('C3','Arandela',1,'2024-01-02')");
    const std::string byCode = "SELECT Codigo, Nombre, Precio, Alta FROM Articulos WHERE Codigo=?";
    const auto same = [&](const char *what) {
        SCOPED_TRACE(what);
        for (const char *code : {"A1", "B2", "ZZ", "C3", "A1"})
            EXPECT_EQ(db.QueryRowKept(byCode, {code}), db.QueryRow(byCode, {code})) << code;
        EXPECT_EQ(db.QueryArrayKept("SELECT Codigo FROM Articulos WHERE Precio>? ORDER BY Codigo", {0.0}),
                  db.QueryArray("SELECT Codigo FROM Articulos WHERE Precio>? ORDER BY Codigo", {0.0}));
        EXPECT_EQ(db.nBusy(), 0);
    };
    same("first runs");
    EXPECT_EQ(db.QueryRowKept(byCode, {"A1"}).at(3), Value(makeDate(2024, 3, 15)));
    // A lookup that stopped at its first row does not hold the table: it can be written.
    db.QueryArrayKept("SELECT Codigo FROM Articulos", {}, 1);
    EXPECT_TRUE(db.Execute("UPDATE Articulos SET Nombre='Tornillo largo' WHERE Codigo='A1'"));
    same("rows changed");
    db.Execute("CREATE INDEX ArticulosNombre ON Articulos(Nombre)");
    db.Execute("ALTER TABLE Articulos ADD COLUMN Baja TEXT");
    same("schema changed");

    db.lAbortOnErrors = false;
    EXPECT_TRUE(db.QueryRowKept("SELECT Nada FROM Articulos WHERE Codigo=?", {"A1"}).empty());
    EXPECT_TRUE(db.QueryRowKept(byCode, {}).empty());  // a value missing
    EXPECT_TRUE(db.QueryRowKept(byCode, {"A1", "B2"}).empty());  // one too many
    db.lAbortOnErrors = true;
    same("after errors");

    db.Disconnect();
    ASSERT_TRUE(db.Connect());
    same("a new connection");
}
