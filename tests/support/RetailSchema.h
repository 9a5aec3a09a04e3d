/*
 * Builds the retail tables on an open data source by running fixed SQL statements one at a time
 * through Execute: first the core tables and their indexes, then, when asked, the gift-list and
 * reservation tables, and finally a seed row for Config. Every statement except those for Config
 * and Sincronizar is a plain CREATE TABLE or CREATE INDEX, so the function expects a database that
 * has none of the other tables yet. The seed step is what lets a database that already holds a
 * Config record keep it.
 */
#pragma once
// The retail system's tables that the stock engine and the document forms work on, as a
// test database holds them: movement lines, articles, stock per shop, variations, shops,
// gift lists, reservations, and the configuration record's shop and change marks (made
// only where the database lacks them, so a company database keeps its own).
//
//   TSQLiteDataSource db(dir.file("Retail.db"));
//   db.Connect();
//   createRetailSchema(db);
#include "data/DataSource.h"

#include <string>

// With the default true the gift-list and reservation tables are made as well; passing false
// leaves out ListasRegalos, LineasLista and Reservas.
inline void createRetailSchema(TDataSource &db, bool giftListsAndReservations = true)
{
    // A line's chronological key is Fecha, Hora, CV, Tipo, Numero, NLinea; its identity
    // Tipo, Numero, NLinea.
    const char *const tables[] = {
        "CREATE TABLE Lineas(Tipo TEXT NOT NULL DEFAULT '', Numero TEXT NOT NULL DEFAULT '',"
        " NLinea INTEGER NOT NULL DEFAULT 0, Fecha DATE NOT NULL, Hora TEXT NOT NULL DEFAULT '',"
        " CV TEXT NOT NULL DEFAULT '', Articulo TEXT NOT NULL DEFAULT '', Variacion TEXT NOT NULL DEFAULT '',"
        " Tienda TEXT NOT NULL DEFAULT '', ATienda TEXT NOT NULL DEFAULT '', Cantidad REAL NOT NULL DEFAULT 0,"
        " Precio REAL NOT NULL DEFAULT 0, Importe REAL NOT NULL DEFAULT 0, Neto REAL NOT NULL DEFAULT 0,"
        " Inv REAL NOT NULL DEFAULT 0, Stock REAL NOT NULL DEFAULT 0, Existencias REAL NOT NULL DEFAULT 0,"
        " PMC REAL NOT NULL DEFAULT 0, StockVar REAL NOT NULL DEFAULT 0, StockTienda REAL NOT NULL DEFAULT 0,"
        " StockTienda2 REAL NOT NULL DEFAULT 0, PRIMARY KEY(Tipo, Numero, NLinea))",
        "CREATE INDEX Lineas_Articulo ON Lineas(Articulo, Fecha, Hora, CV, Tipo, Numero, NLinea)",
        "CREATE INDEX Lineas_Variacion ON Lineas(Articulo, Variacion, Fecha, Hora, CV, Tipo, Numero, NLinea)",
        "CREATE INDEX Lineas_Tienda ON Lineas(Articulo, Variacion, Tienda, Fecha, Hora, CV, Tipo, Numero, NLinea)",
        "CREATE INDEX Lineas_ATienda ON Lineas(Articulo, Variacion, ATienda, Fecha, Hora, CV, Tipo, Numero, NLinea)",
        "CREATE TABLE Articulos(Codigo TEXT PRIMARY KEY,"
        " CStock TEXT NOT NULL DEFAULT 'S', Costo REAL NOT NULL DEFAULT 0, Stock REAL NOT NULL DEFAULT 0,"
        " StockPenC REAL NOT NULL DEFAULT 0, StockPenV REAL NOT NULL DEFAULT 0, StockPenT REAL NOT NULL DEFAULT 0,"
        " StockRes REAL NOT NULL DEFAULT 0, StockExpo REAL NOT NULL DEFAULT 0, Existencias REAL NOT NULL DEFAULT 0,"
        " PMC REAL NOT NULL DEFAULT 0, CanCom REAL NOT NULL DEFAULT 0, ImpCom REAL NOT NULL DEFAULT 0,"
        " FUlCom DATE, PUlCom REAL NOT NULL DEFAULT 0, CanVen REAL NOT NULL DEFAULT 0,"
        " ImpVen REAL NOT NULL DEFAULT 0, FUlVen DATE, PUlVen REAL NOT NULL DEFAULT 0,"
        " Beneficio REAL NOT NULL DEFAULT 0, Margen REAL NOT NULL DEFAULT 0)",
        "CREATE TABLE Stocks(Articulo TEXT NOT NULL, Variacion TEXT NOT NULL DEFAULT '', Tienda TEXT NOT NULL,"
        " Stock REAL NOT NULL DEFAULT 0, StockPenC REAL NOT NULL DEFAULT 0, StockPenV REAL NOT NULL DEFAULT 0,"
        " StockPenT REAL NOT NULL DEFAULT 0, StockRes REAL NOT NULL DEFAULT 0, StockExpo REAL NOT NULL DEFAULT 0,"
        " PRIMARY KEY(Articulo, Variacion, Tienda))",
        "CREATE TABLE Variaciones(Articulo TEXT NOT NULL, Variacion TEXT NOT NULL,"
        " Stock REAL NOT NULL DEFAULT 0, StockRes REAL NOT NULL DEFAULT 0, PRIMARY KEY(Articulo, Variacion))",
        "CREATE TABLE Tiendas(Codigo TEXT PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS Config(Tienda TEXT NOT NULL DEFAULT '-')",
        "CREATE TABLE IF NOT EXISTS Sincronizar(Tabla TEXT NOT NULL, Clave TEXT NOT NULL, Borrado TEXT DEFAULT '',"
        " LastUpdate TIMESTAMP DEFAULT CURRENT_TIMESTAMP, PRIMARY KEY(Tabla, Clave))",
    };
    // Run only when giftListsAndReservations is true; Reservas numbers its rows with an INTEGER
    // PRIMARY KEY, while gift-list lines are keyed by list number and line number.
    const char *const reservations[] = {
        "CREATE TABLE ListasRegalos(Numero TEXT PRIMARY KEY, Cerrada INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE LineasLista(Numero TEXT NOT NULL, NLinea INTEGER NOT NULL, Articulo TEXT NOT NULL,"
        " Variacion TEXT NOT NULL DEFAULT '', cantidad REAL NOT NULL DEFAULT 0, Retirado REAL NOT NULL DEFAULT 0,"
        " Reservado TEXT NOT NULL DEFAULT '', Tienda TEXT NOT NULL DEFAULT '', PRIMARY KEY(Numero, NLinea))",
        "CREATE TABLE Reservas(Numero INTEGER PRIMARY KEY, Articulo TEXT NOT NULL, Variacion TEXT NOT NULL DEFAULT '',"
        " cantidad REAL NOT NULL DEFAULT 0, Activo INTEGER NOT NULL DEFAULT 1, Tienda TEXT NOT NULL DEFAULT '')",
    };
    // The array runs in order, so Lineas exists before the four indexes on it; each index starts
    // with the article (then variation, then one shop column) and ends with the chronological key,
    // so the lines of an article, a variation or a shop can be read in time order.
    for (const char *statement : tables)
        db.Execute(statement);
    if (giftListsAndReservations)
        for (const char *statement : reservations)
            db.Execute(statement);
    // Counts the Config rows and adds the '-' row only on a count of zero, so a Config made here
    // gets its one record while an existing one is not given a second.
    if (db.QueryValue("SELECT count(*) FROM Config", 0).number() == 0)
        db.Execute("INSERT INTO Config(Tienda) VALUES('-')");
}
