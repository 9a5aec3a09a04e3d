#pragma once
// The stock engine of the run and the procedures that reach it.
//
//   ACTUSTOCK("+", line.Tienda, line.Articulo, line.Variacion, line.Cantidad, line.Neto, line.Fecha,
//             line.Hora, line.Tipo, line.Numero, line.NLinea, line.ATienda);
//
// The engine is made once per run by name: "TStocks" when the program registers a class of
// its own (a maker returning an object derived from XStocks), otherwise "XStocks".
#include "stock/XStocks.h"

#include <memory>

std::shared_ptr<XStocks> STOCKS();
// Forgets the engine of the run, so that the next STOCKS() makes it again by name.
void resetStocks();

void ACTUSTOCK(const std::string &sign, const std::string &shop, const std::string &article,
               const std::string &variation, double quantity, double net, const Date &date, const std::string &time,
               const std::string &type, const std::string &number, double line, const std::string &targetShop);
void STOCKARTICULO(const std::string &article, const std::optional<std::vector<std::string>> &shops = std::nullopt);
void ACTUSTOCKRES(const std::string &article, const std::string &variation = {}, const std::string &shop = {});
