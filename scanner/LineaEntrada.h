#pragma once
// One line of a capture document as the capture form keeps it in its line list.
#include <string>

struct LineaEntrada
{
    std::string Articulo;   // article code; "?" when the code was not found
    std::string CBarras;    // the code as scanned or typed (or the variation's barcode)
    double Cantidad = 1;
    double Stock = 0;       // stock when the line was looked up or loaded
    std::string Nombre;
    int NLinea = 0;         // line number in Lineas; 0 = not saved yet
    double Precio = 0;
    double Importe = 0;     // Cantidad x Precio rounded to 2 decimals
    std::string Estado;     // gift-list state
    std::string Variacion;  // "" for none
    std::string Baja;       // "S" discontinued, "T" added from the price list
    // Stock, Nombre and Baja come from the catalogue; a document's lines opened from the
    // database read them when they are first shown or saved.
    bool lCatalogo = true;

    friend bool operator==(const LineaEntrada &, const LineaEntrada &) = default;
};

// Amounts are kept to the cent.
double roundCents(double amount);
// Prices and quantities are kept to 4 decimals.
double roundTo4(double number);
// A number that equals its integer part after rounding to 4 decimals becomes that integer.
double wholeWhenIntegral(double number);
