/*
 * Loads an article's stock figures from Articulos, recomputes its profit and margin from the
 * purchase and sale totals, adds movement lines to those totals or takes them out, and writes the
 * figures back. read fills every field from one row. The other methods change fields only in
 * memory, so nothing reaches the database until write runs. write leaves CStock and Costo
 * unchanged; they are only read.
 */
#include "stock/ArticleFigures.h"

#include "data/DataSource.h"
#include "stock/KeptStatements.h"
#include "stock/StockLine.h"
#include "stock/StockNumbers.h"
#include "stock/StockTypes.h"

using namespace StockNumbers;

std::optional<ArticleFigures> ArticleFigures::read(TDataSource &db, const std::string &code)
{
    // The order of the columns fixes the indices used below: CStock is 0, Costo to ImpCom are 1 to
    // 11, and FUlCom to Margen are 12 to 19.
    const Row row = KeptStatements::row(db, "SELECT CStock,Costo,Stock,StockPenC,StockPenV,StockPenT,StockRes,StockExpo,"
                                "Existencias,PMC,CanCom,ImpCom,FUlCom,PUlCom,CanVen,ImpVen,FUlVen,PUlVen,Beneficio,"
                                "Margen FROM Articulos WHERE Codigo=?",
                                {code});
    // An empty row means no article has that code.
    if (row.empty())
        return std::nullopt;
    ArticleFigures a;
    a.codigo = code;
    a.keepsStock = row[0].text() == "S";
    // The pointers follow columns 1 to 11 in order, so the loop reads column 1+i into the i-th
    // field. A column inserted into the SELECT needs the same change here and in the fixed indices
    // below.
    double *numbers[] = {&a.costo,  &a.stock,       &a.stockPenC, &a.stockPenV, &a.stockPenT,
                         &a.stockRes, &a.stockExpo, &a.existencias, &a.pmc,     &a.canCom,
                         &a.impCom};
    for (size_t i = 0; i < std::size(numbers); ++i)
        *numbers[i] = row[1 + i].number();
    a.fUlCom = row[12].date();
    a.pUlCom = row[13].number();
    a.canVen = row[14].number();
    a.impVen = row[15].number();
    a.fUlVen = row[16].date();
    a.pUlVen = row[17].number();
    a.beneficio = row[18].number();
    a.margen = row[19].number();
    return a;
}

void ArticleFigures::settleProfit()
{
    // The cost of what was sold is the quantity sold at the average purchase price ImpCom/CanCom.
    // For example, canVen 3, impCom 100, canCom 10 and impVen 50 give 50 - 30 = 20, and a margin
    // of 20 x 100 / 50 = 40.
    beneficio = round4(impVen - quotient(canVen * impCom, canCom));
    margen = round4(quotient(beneficio * 100, impVen));
}

void ArticleFigures::clearStock()
{
    stock = stockPenC = stockPenV = stockPenT = stockRes = stockExpo = existencias = 0;
    // Once the stock is cleared, the average cost falls back to the starting cost.
    pmc = costo;
}

void ArticleFigures::addToTotals(const StockLine &line, double direction)
{
    // Quantity and net are rounded to four decimals before the sign is applied, so adding a line
    // and later taking it out moves the totals by the same rounded amounts.
    const double quantity = direction * round4(line.cantidad);
    const double net = direction * round4(line.neto);
    // Every line that is not incoming, whatever its type, goes to the sale totals.
    if (StockTypes::isIncoming(line.tipo)) {
        canCom = round4(canCom + quantity);
        impCom = round4(impCom + net);
    } else {
        canVen = round4(canVen + quantity);
        impVen = round4(impVen + net);
    }
}

void ArticleFigures::write(TDataSource &db) const
{
    // Parameters bind by position, so this list must match the SET columns one for one, with
    // codigo last for the WHERE.
    KeptStatements::run(db, "UPDATE Articulos SET Stock=?,StockPenC=?,StockPenV=?,StockPenT=?,StockRes=?,StockExpo=?,Existencias=?,PMC=?,"
               "CanCom=?,ImpCom=?,FUlCom=?,PUlCom=?,CanVen=?,ImpVen=?,FUlVen=?,PUlVen=?,Beneficio=?,Margen=? "
               "WHERE Codigo=?",
               {stock, stockPenC, stockPenV, stockPenT, stockRes, stockExpo, existencias, pmc, canCom, impCom, fUlCom, pUlCom,
                canVen, impVen, fUlVen, pUlVen, beneficio, margen, codigo});
}
