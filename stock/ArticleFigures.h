#pragma once
// The figures of an article record (Articulos) that the stock engine keeps.
#include "common/Value.h"

#include <optional>
#include <string>

class TDataSource;
struct StockLine;

struct ArticleFigures
{
    std::string codigo;
    bool keepsStock = false;  // CStock "S"
    double costo = 0;         // the starting cost
    double stock = 0;
    double stockPenC = 0;
    double stockPenV = 0;
    double stockPenT = 0;
    double stockRes = 0;
    double stockExpo = 0;
    double existencias = 0;  // the stock value
    double pmc = 0;
    double canCom = 0;
    double impCom = 0;
    Date fUlCom;
    double pUlCom = 0;
    double canVen = 0;
    double impVen = 0;
    Date fUlVen;
    double pUlVen = 0;
    double beneficio = 0;
    double margen = 0;

    // None when the article does not exist.
    static std::optional<ArticleFigures> read(TDataSource &db, const std::string &code);
    // Beneficio = ImpVen - CanVen x ImpCom / CanCom, Margen = Beneficio x 100 / ImpVen.
    void settleProfit();
    // The figures of an article that keeps no stock: no stock, value, pending or reserved quantities,
    // and its starting cost as average cost.
    void clearStock();
    // Adds (direction 1) or takes out (-1) a movement line's quantity and net amount in the
    // purchase aggregates (an incoming line) or the sale aggregates.
    void addToTotals(const StockLine &line, double direction);
    void write(TDataSource &db) const;

    bool operator==(const ArticleFigures &) const = default;
};
