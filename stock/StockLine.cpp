#include "stock/StockLine.h"

Params StockLine::keyParams() const
{
    return {fecha, hora, cv, tipo, numero, nLinea};
}

bool StockLine::movesBetweenShops() const
{
    return (tipo == "TR" || tipo == "PT") && !aTienda.empty() && aTienda != tienda;
}

void StockLine::clearRunning()
{
    stock = existencias = pmc = stockVar = stockTienda = stockTienda2 = 0;
}

bool StockLine::sameFigures(const StockLine &other) const
{
    return cantidad == other.cantidad && importe == other.importe && neto == other.neto && stock == other.stock &&
           existencias == other.existencias && pmc == other.pmc && stockVar == other.stockVar &&
           stockTienda == other.stockTienda && stockTienda2 == other.stockTienda2;
}

StockLine stockLineFromRow(const Row &row)
{
    auto text = [&](size_t i) { return i < row.size() ? row[i].text() : std::string(); };
    auto number = [&](size_t i) { return i < row.size() ? row[i].number() : 0.0; };
    StockLine line;
    line.rowId = int64_t(number(0));
    line.tipo = text(1);
    line.numero = row.size() > 2 && row[2].isNumber() ? row[2].toString() : text(2);
    line.nLinea = number(3);
    line.fecha = row.size() > 4 ? row[4].date() : Date{};
    line.hora = text(5);
    line.cv = text(6);
    line.articulo = text(7);
    line.variacion = text(8);
    line.tienda = text(9);
    line.aTienda = text(10);
    line.cantidad = number(11);
    line.precio = number(12);
    line.importe = number(13);
    line.neto = number(14);
    line.inv = number(15);
    line.stock = number(16);
    line.existencias = number(17);
    line.pmc = number(18);
    line.stockVar = number(19);
    line.stockTienda = number(20);
    line.stockTienda2 = number(21);
    return line;
}
