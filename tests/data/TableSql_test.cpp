// Table definitions to SQL: type mapping, defaults, keys, triggers and copy columns.
#include "common/Dates.h"
#include "data/TableSql.h"

#include <gtest/gtest.h>

namespace {

// The column as the build writes it into CREATE TABLE (after the type defaults).
std::string builtColumn(const ColumnDef &c)
{
    // prepareColumns applies the type defaults first, so each case checks what CREATE TABLE really
    // receives. The cut then drops the 16 characters of "CREATE TABLE T( " and the closing " )",
    // 18 in all.
    PreparedTable prepared = prepareColumns("T", {c});
    std::string sql = createTableSql("T", prepared.columns);
    // "CREATE TABLE T( <column> )"
    return sql.substr(16, sql.size() - 18);
}

}  // namespace

TEST(TableSql, ColumnTypesAndDefaults)
{
    struct Case
    {
        ColumnDef column;
        std::string sql;
    };
    // Each row pins one rule. A C column with no given default gets DEFAULT '', but an explicit
    // Value() means none. Quotes in a default are doubled, and a trailing COLLATE is dropped from
    // it. Whole N columns switch from INTEGER to INT64 between widths 9 and 10. With decimals,
    // width 5 or 7 is DECIMAL, 8 is CURRENCY, and 12 or 16 is DOUBLE. An empty Date default is
    // written NULL. An unknown type such as X passes through with its sizes.
    const Case cases[] = {
        {column("A", "C", 20), "A VARCHAR(20) DEFAULT ''"},
        {column("A", "C", 20, 0, ""), "A VARCHAR(20) DEFAULT ''"},
        {column("A", "C", 20, 0, Value()), "A VARCHAR(20)"},
        {column("A", "C", 3, 0, "001"), "A VARCHAR(3) DEFAULT '001'"},
        {column("A", "C", 20, 0, "O'Brien"), "A VARCHAR(20) DEFAULT 'O''Brien'"},
        {column("A", "C", 20, 0, "'x' COLLATE NOCASE"), "A VARCHAR(20) DEFAULT 'x'"},
        {column("A", "M", 10), "A MEMOTEXT"},
        {column("A", "H", 10), "A JSON"},
        {column("A", "I", 4), "A INTEGER"},
        {column("A", "I", 4, 0, 600), "A INTEGER DEFAULT 600"},
        {column("A", "N", 9, 0), "A INTEGER DEFAULT 0"},
        {column("A", "N", 10, 0), "A INT64 DEFAULT 0"},
        {column("A", "N", 8, 2), "A CURRENCY(8,2) DEFAULT 0"},
        {column("A", "N", 7, 2), "A DECIMAL(7,2) DEFAULT 0"},
        {column("A", "N", 16, 4, 0), "A DOUBLE(16,4) DEFAULT 0"},
        {column("A", "N", 5, 2, 1.5), "A DECIMAL(5,2) DEFAULT 1.5"},
        {column("A", "N", 12, 3, -0.125), "A DOUBLE(12,3) DEFAULT -0.125"},
        {column("A", "N", 12, 0, 4300000000.0), "A INT64 DEFAULT 4300000000"},
        {column("A", "D", 8), "A DATE"},
        {column("A", "D", 8, 0, makeDate(2024, 3, 1)), "A DATE DEFAULT '2024-03-01'"},
        {column("A", "D", 8, 0, Date{}), "A DATE DEFAULT NULL"},
        {column("A", "T", 23, 0, "CURRENT_TIMESTAMP"), "A DATETIME DEFAULT CURRENT_TIMESTAMP"},
        {column("A", "T", 23, 0, "current_date"), "A DATETIME DEFAULT current_date"},
        {column("A", "T", 8), "A DATETIME"},
        {column("A", "L", 1), "A BOOLEAN DEFAULT 0"},
        {column("A", "L", 1, 0, true), "A BOOLEAN DEFAULT 1"},
        {column("A", "B", 10), "A BLOB"},
        {column("A", "LB", 10), "A BLOB"},
        {column("A", "X", 5, 1), "A X(5,1)"},
        {column("A", "C", 5, 0, Value(), "COLLATE NOCASE"), "A VARCHAR(5) COLLATE NOCASE"},
    };
    // The name and type in the message tell which row failed, since the loop runs every row the
    // same way.
    for (const Case &c : cases)
        EXPECT_EQ(builtColumn(c.column), c.sql) << c.column.name << " " << c.column.type;
}

TEST(TableSql, KeysAndNotes)
{
    struct Case
    {
        std::vector<ColumnDef> columns;
        std::string sql;
    };
    // A single I* column becomes INTEGER PRIMARY KEY AUTOINCREMENT inline. With several starred
    // columns, the key is a table-level list in column order, and I* there is plain INTEGER. A
    // lone N* with no decimals goes into the list without AUTOINCREMENT or the DEFAULT 0 it would
    // otherwise get. Notes produce no column.
    const Case cases[] = {
        {{column("N", "I*", 8), column("Info", "C", 80)},
         "CREATE TABLE T( N INTEGER PRIMARY KEY AUTOINCREMENT, Info VARCHAR(80) DEFAULT '' )"},
        {{column("Tipo", "C*", 2), column("Codigo", "C*", 6), column("Fecha", "T*", 23, 0, "CURRENT_TIMESTAMP")},
         "CREATE TABLE T( Tipo VARCHAR(2) DEFAULT '', Codigo VARCHAR(6) DEFAULT '', Fecha DATETIME DEFAULT "
         "CURRENT_TIMESTAMP, PRIMARY KEY (Tipo,Codigo,Fecha) )"},
        {{column("Tabla", "C*", 30), column("Id", "I*", 4)},
         "CREATE TABLE T( Tabla VARCHAR(30) DEFAULT '', Id INTEGER, PRIMARY KEY (Tabla,Id) )"},
        {{ColumnDef::note("a table note"), column("A", "N*", 6, 0), ColumnDef::note("a column note")},
         "CREATE TABLE T( A INTEGER, PRIMARY KEY (A) )"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(createTableSql("T", prepareColumns("T", c.columns).columns), c.sql);
    // Index columns are joined with bare commas, as in the key list.
    EXPECT_EQ(createIndexSql("Tareas", {"Tareas_Fecha", {"NLinea", "Fecha", "Hora"}}),
              "CREATE INDEX Tareas_Fecha ON Tareas(NLinea,Fecha,Hora)");
}

TEST(TableSql, RefreshedTimestampColumnsGetTriggers)
{
    // The "on update current_timestamp" extra becomes two triggers, named
    // table_column_Insert/Update_Current_Timestamp, that set the column from local_timestamp() by
    // _RowId_. The extra is then emptied so it stays out of CREATE TABLE.
    PreparedTable prepared =
        prepareColumns("Art", {column("Codigo", "C*", 20),
                               column("Stamp", "T", 23, 0, "CURRENT_TIMESTAMP", "on update current_timestamp", "Old")});
    ASSERT_EQ(prepared.triggers.size(), 2u);
    EXPECT_EQ(prepared.triggers[0], "CREATE TRIGGER Art_Stamp_Insert_Current_Timestamp AFTER INSERT ON Art BEGIN "
                                    "UPDATE Art SET Stamp=local_timestamp() WHERE _RowId_=new._RowId_; END");
    EXPECT_EQ(prepared.triggers[1], "CREATE TRIGGER Art_Stamp_Update_Current_Timestamp BEFORE UPDATE ON Art BEGIN "
                                    "UPDATE Art SET Stamp=local_timestamp() WHERE _RowId_=old._RowId_; END");
    EXPECT_EQ(prepared.columns[1].extra, "");
    // The old name survives, so a renamed refreshed column keeps its values.
    EXPECT_EQ(prepared.columns[1].oldName, "Old");
}

TEST(TableSql, CopyColumnsFromOldTable)
{
    const std::vector<ColumnDef> columns = {
        column("Codigo", "C*", 20),
        column("Nombre", "C", 40, 0, "", "", "Descrip"),
        column("Precio", "N", 16, 4, 0),
        column("Nuevo", "C", 5, 0, "S"),
        column("Stamp", "T", 23, 0, "CURRENT_TIMESTAMP"),
        column("Nota", "M", 10),
        column("Flag", "L", 1, 0, true),
        column("Dia", "D", 8, 0, makeDate(2020, 1, 2)),
        column("Quoted", "C", 5, 0, "'q' COLLATE NOCASE"),
    };
    const std::vector<ColumnDef> prepared = prepareColumns("T", columns).columns;
    // Old names match whatever their case, and Nombre is read from its old name Descrip. Nuevo is
    // absent from the old table, so it is left out of both lists. Sources use the definition's
    // spelling and wrap a column with a literal default in ifnull(...) holding that literal. Stamp
    // and Nota are copied bare.
    CopyColumns copy = copyColumns(prepared, {"CODIGO", "descrip", "Precio", "Stamp", "Nota", "Flag", "Dia", "Quoted"});
    EXPECT_EQ(joined(copy.targets, ","), "Codigo,Nombre,Precio,Stamp,Nota,Flag,Dia,Quoted");
    EXPECT_EQ(joined(copy.sources, ","), "ifnull(Codigo,''),ifnull(Descrip,''),ifnull(Precio,0),Stamp,Nota,"
                                         "ifnull(Flag,1),ifnull(Dia,'2020-01-02'),ifnull(Quoted,'q')");
    // A renamed column whose old name the old table lacks is copied from its own name.
    copy = copyColumns(prepared, {"Nombre"});
    EXPECT_EQ(joined(copy.targets, ","), "Nombre");
    EXPECT_EQ(joined(copy.sources, ","), "ifnull(Nombre,'')");
}

TEST(TableSql, Literals)
{
    EXPECT_EQ(VALTOSTR(Value("it's")), "'it''s'");
    EXPECT_EQ(VALTOSTR(Value(12)), "12");
    EXPECT_EQ(VALTOSTR(Value(0.1)), "0.1");
    EXPECT_EQ(VALTOSTR(Value(Date{})), "NULL");
    EXPECT_EQ(VALTOSTR(Value(false)), "0");
    EXPECT_EQ(VALTOSTR(Value()), "NULL");
    EXPECT_EQ(BASICTYPE("C*"), "C");
    EXPECT_EQ(BASICTYPE("LB"), "LB");
}
