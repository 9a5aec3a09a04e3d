/*
 * Gives a test company database the retail schema and the table edits a document save makes. A
 * line is written to Lineas and then passed to ACTUSTOCK with "+". It is passed with "-" while its
 * row still exists, before the row is deleted. On a change, the old values go out, the row is
 * rewritten and the new values come in. Each sign is therefore applied while Lineas holds exactly
 * the values it passes.
 */
#include "RetailDatabase.h"

#include "tests/support/RetailSchema.h"

#include "common/Dates.h"
#include "stock/StockEngine.h"


RetailDatabase::RetailDatabase(const std::string &file) : TestCompanyDatabase(file)
{
    // The schema is created here, so clear, insert and the other steps can run on a fresh file
    // straight away.
    createRetailSchema(*m_db);
}

void RetailDatabase::clear()
{
    // Config is not in this list, so its row survives. setOwnShop depends on that, because it
    // updates the row and never inserts one.
    for (const char *table : {"Lineas", "Articulos", "Stocks", "Variaciones", "Tiendas", "ListasRegalos",
                              "LineasLista", "Reservas", "Sincronizar"})
        m_db->Execute(std::string("DELETE FROM ") + table);
}

void RetailDatabase::addArticle(const std::string &code, double cost, bool keepsStock)
{
    // Costo and PMC both start at the given cost, and keepsStock is stored in CStock as "S" or
    // "N".
    m_db->Execute("INSERT INTO Articulos(Codigo,CStock,Costo,PMC) VALUES(?,?,?,?)",
                  {code, keepsStock ? "S" : "N", cost, cost});
}

void RetailDatabase::addVariation(const std::string &article, const std::string &variation)
{
    m_db->Execute("INSERT INTO Variaciones(Articulo,Variacion) VALUES(?,?)", {article, variation});
}

void RetailDatabase::addShop(const std::string &code)
{
    m_db->Execute("INSERT INTO Tiendas(Codigo) VALUES(?)", {code});
}

void RetailDatabase::setOwnShop(const std::string &shop)
{
    // The UPDATE has no WHERE, so it sets the shop on every Config row. If Config were empty it
    // would change nothing.
    m_db->Execute("UPDATE Config SET Tienda=?", {shop});
}

void RetailDatabase::insert(const LineSpec &l)
{
    // CV is not a LineSpec field. It is derived from the type by StockTypes::purchaseOrSale, the
    // same value LineSpec::key() sorts by, so stored lines and the test's own order agree.
    m_db->Execute("INSERT INTO Lineas(Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,ATienda,Cantidad,"
                  "Precio,Importe,Neto,Inv) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  {l.tipo, l.numero, l.nLinea, sqlToDate(l.fecha), l.hora, StockTypes::purchaseOrSale(l.tipo),
                   l.articulo, l.variacion, l.tienda, l.aTienda, l.cantidad, l.precio, l.importe, l.neto, l.inv});
}

void RetailDatabase::apply(const std::string &sign, const LineSpec &l)
{
    ACTUSTOCK(sign, l.tienda, l.articulo, l.variacion, l.cantidad, l.neto, sqlToDate(l.fecha), l.hora, l.tipo,
              l.numero, l.nLinea, l.aTienda);
}

void RetailDatabase::add(const LineSpec &line)
{
    insert(line);
    // Runs after insert, so the engine finds the line's row already in Lineas.
    apply("+", line);
}

void RetailDatabase::remove(const LineSpec &line)
{
    // The "-" runs before the DELETE, while the row still holds the values being taken out.
    apply("-", line);
    m_db->Execute("DELETE FROM Lineas WHERE Tipo=? AND Numero=? AND NLinea=?", {line.tipo, line.numero, line.nLinea});
}

void RetailDatabase::change(const LineSpec &before, const LineSpec &l)
{
    apply("-", before);
    // The row is found by before's type, number and line number, and those three are not
    // rewritten. The new values must therefore keep them.
    m_db->Execute("UPDATE Lineas SET Fecha=?,Hora=?,CV=?,Articulo=?,Variacion=?,Tienda=?,ATienda=?,Cantidad=?,"
                  "Precio=?,Importe=?,Neto=?,Inv=? WHERE Tipo=? AND Numero=? AND NLinea=?",
                  {sqlToDate(l.fecha), l.hora, StockTypes::purchaseOrSale(l.tipo), l.articulo, l.variacion, l.tienda,
                   l.aTienda, l.cantidad, l.precio, l.importe, l.neto, l.inv, before.tipo, before.numero,
                   before.nLinea});
    apply("+", l);
}
