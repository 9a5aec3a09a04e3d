#pragma once
// The running values kept on each movement line, one step per line in key order: the
// article's stock, value and average cost, the variation's stock and each shop's stock.
// Applying one line walks only the tail of the history from a stored starting point, and
// recomputing an article walks it all; both go through these steps, so they agree.
#include "stock/StockLine.h"

#include <string>

struct ArticleRunning
{
    double stock = 0;
    double value = 0;
    double pmc = 0;
};

namespace RunningValues {

bool countsForArticle(const StockLine &line);
bool countsForVariation(const StockLine &line, const std::string &variation);
// The article's lines of the variation whose shop is the shop (movements and transfers out)
// or whose target shop is the shop (transfers in). Lines without a shop form a shop of
// their own (""), which no transfer can have as its target.
bool countsForShop(const StockLine &line, const std::string &variation, const std::string &shop);

// The shop's running stock after a line that counts for it.
double shopStockAfter(const StockLine &line, const std::string &shop);

// Incoming lines add to the stock and value and reprice it, outgoing ones take out at the
// average cost; the stock value is 0 while the stock is not above 0.
void articleStep(ArticleRunning &running, StockLine &line);
void variationStep(double &stock, StockLine &line);
// An inventory line sets the shop's stock to its count and becomes a line of the difference,
// its amounts those of the new quantity (at its price when it has one); returns true when it
// was rewritten.
bool shopStep(double &stock, const std::string &shop, StockLine &line);

}  // namespace RunningValues
