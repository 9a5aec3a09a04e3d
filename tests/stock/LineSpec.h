#pragma once
// A movement line as a test writes it into Lineas, with short builders:
//
//   movement("EN", "1", 8, "2024-03-01", 10, 50).inShop("A")
//   inventory("1", 8, "2024-03-02", 12, 2.0).inShop("A")
//   movement("TR", "7", 8, "2024-03-03", 4, 0).inShop("A").toShop("B")
#include <string>
#include <tuple>

#include "stock/StockTypes.h"

struct LineSpec
{
    std::string tipo;
    std::string numero;
    int nLinea = 0;
    std::string fecha;
    std::string hora = "10:00";
    std::string articulo = "ART";
    std::string variacion;
    std::string tienda;
    std::string aTienda;
    double cantidad = 0;
    double precio = 0;
    double importe = 0;
    double neto = 0;
    double inv = 0;

    std::string id() const { return tipo + "/" + numero + "/" + std::to_string(nLinea); }
    bool sameLine(const LineSpec &other) const
    {
        return tipo == other.tipo && numero == other.numero && nLinea == other.nLinea;
    }

    LineSpec &at(const std::string &time) { hora = time; return *this; }
    LineSpec &of(const std::string &article) { articulo = article; return *this; }
    LineSpec &inShop(const std::string &shop) { tienda = shop; return *this; }
    LineSpec &toShop(const std::string &shop) { aTienda = shop; return *this; }
    LineSpec &variation(const std::string &code) { variacion = code; return *this; }
    LineSpec &priced(double price) { precio = price; return *this; }

    // The chronological order of the engine.
    auto key() const
    {
        return std::make_tuple(fecha, hora, StockTypes::purchaseOrSale(tipo), tipo, numero, nLinea);
    }
};

// A line of the quantity and net amount, its unit price the net per unit.
inline LineSpec movement(const std::string &type, const std::string &number, int line, const std::string &date,
                         double quantity, double net)
{
    LineSpec spec;
    spec.tipo = type;
    spec.numero = number;
    spec.nLinea = line;
    spec.fecha = date;
    spec.cantidad = quantity;
    spec.importe = spec.neto = net;
    spec.precio = quantity != 0 ? net / quantity : 0;
    return spec;
}

// An inventory line counting the quantity at the unit price (0: without a price); saved, as
// a capture saves it, with the count as its quantity.
inline LineSpec inventory(const std::string &number, int line, const std::string &date, double counted,
                          double price)
{
    LineSpec spec = movement("IN", number, line, date, counted, counted * price);
    spec.precio = price;
    spec.inv = counted;
    return spec;
}
