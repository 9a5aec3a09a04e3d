/*
 * Carries the running stock, value and average cost of an article, a variation or a shop over one
 * movement line at a time, and writes the results into the line. The counts* predicates pick which
 * lines take part in each walk. The step functions expect the caller to feed lines in key order
 * and to carry the running state from one call to the next. For a shop, an inventory line resets
 * the stock to its count and can rewrite its own quantity and amounts.
 */
#include "stock/RunningValues.h"

#include "stock/StockNumbers.h"
#include "stock/StockTypes.h"

using namespace StockNumbers;
using namespace StockTypes;

namespace RunningValues {
namespace {

bool transferInto(const StockLine &line, const std::string &shop)
{
    // Only a TR line arrives in its target shop; a PT line passes movesBetweenShops but never
    // counts as arriving.
    return line.tipo == "TR" && line.movesBetweenShops() && line.aTienda == shop;
}

// An amount of an inventory line for its new quantity. A priced count is worth its quantity
// at its price, whatever quantity it had before; only a count without a price scales its own
// amount. Scaling from the previous quantity would carry the rounding of every rewrite into
// the next: a count rewritten to 0.0001 and back would keep the value of its 4th decimal.
double scaledAmount(double amount, double oldQuantity, double newQuantity, double price)
{
    // For example, a new quantity of 2.5 at price 4 is worth 10. Without a price, an amount of 30
    // for an old quantity of 3 becomes 25.
    if (price != 0)
        return round4(newQuantity * price);
    return round4(quotient(newQuantity * amount, oldQuantity));
}

}  // namespace

bool countsForArticle(const StockLine &line)
{
    return isMovement(line.tipo);
}

bool countsForVariation(const StockLine &line, const std::string &variation)
{
    // An empty variation matches no line, so an article without variations has no variation walk.
    return !variation.empty() && line.variacion == variation && isMovement(line.tipo);
}

bool countsForShop(const StockLine &line, const std::string &variation, const std::string &shop)
{
    if (line.variacion != variation)
        return false;
    // A transfer between shops counts for both its source shop and its target shop. A transfer
    // without a proper target counts for neither.
    if (line.tipo == "TR")
        return line.movesBetweenShops() && (line.tienda == shop || line.aTienda == shop);
    return isMovement(line.tipo) && line.tienda == shop;
}

double shopStockAfter(const StockLine &line, const std::string &shop)
{
    // A line arriving in the shop by transfer carries that shop's stock in stockTienda2; every
    // other line carries it in stockTienda.
    return transferInto(line, shop) ? line.stockTienda2 : line.stockTienda;
}

void articleStep(ArticleRunning &running, StockLine &line)
{
    const double quantity = line.cantidad;
    if (isIncoming(line.tipo)) {
        double net = line.neto;
        const bool priced = line.precio != 0;
        // An inventory line without a price is valued at the current average cost. One with a
        // price first revalues the stock held before it at that price, and on an empty stock that
        // price becomes the average cost.
        if (line.tipo == "IN") {
            if (!priced) {
                net = quantity * running.pmc;
            } else {
                running.value = line.precio * running.stock;
                if (running.stock == 0)
                    running.pmc = line.precio;
            }
        }
        // From zero or negative stock, the value restarts at the line's unit net times the
        // resulting stock. For example, stock -2 and net 50 for quantity 10 give 5 x 8 = 40. From
        // positive stock the net is simply added.
        if (running.stock <= 0)
            running.value = quotient(net, quantity) * (running.stock + quantity);
        else
            running.value += net;
        running.stock = round4(running.stock + quantity);
        if (running.stock <= 0)
            running.value = 0;
        running.value = round4(running.value);
        // The average cost changes only when value over stock is positive; otherwise it keeps its
        // last figure. The exception is a priced line that leaves the stock at exactly 0, which
        // sets the average cost to its price.
        if (running.stock == 0 && priced)
            running.pmc = line.precio;
        else if (quotient(running.value, running.stock) > 0)
            running.pmc = running.value / running.stock;
        running.pmc = round6(running.pmc);
    } else if (isOutgoing(line.tipo)) {
        // Outgoing lines take out their quantity at the average cost and leave the average cost as
        // it is.
        running.value -= quantity * running.pmc;
        running.stock = round4(running.stock - quantity);
        if (running.stock <= 0)
            running.value = 0;
        running.value = round4(running.value);
    }
    // The running values after the line are stored on the line itself.
    line.stock = running.stock;
    line.existencias = running.value;
    line.pmc = running.pmc;
}

void variationStep(double &stock, StockLine &line)
{
    // Any type that is not incoming subtracts here. articleStep, by contrast, leaves the running
    // values unchanged for lines that are neither incoming nor outgoing.
    stock = round4(isIncoming(line.tipo) ? stock + line.cantidad : stock - line.cantidad);
    line.stockVar = stock;
}

bool shopStep(double &stock, const std::string &shop, StockLine &line)
{
    if (transferInto(line, shop)) {
        // The arriving side of a transfer updates only stockTienda2. stockTienda keeps the source
        // shop's figure from that shop's own walk.
        stock = round4(stock + line.cantidad);
        line.stockTienda2 = stock;
        return false;
    }
    if (line.tipo == "IN") {
        // The line's quantity becomes the count minus the stock before it. For example, stock 7
        // and a count of 10 give 3, and a stored quantity other than 3 is rewritten.
        const double counted = round4(line.inv);
        const double difference = round4(counted - stock);
        const bool rewritten = round4(line.cantidad) != difference;
        if (rewritten) {
            // The old quantity is passed before it is overwritten, because an unpriced line's
            // amounts are scaled by dividing by it.
            line.importe = scaledAmount(line.importe, line.cantidad, difference, line.precio);
            line.neto = scaledAmount(line.neto, line.cantidad, difference, line.precio);
            line.cantidad = difference;
        }
        stock = counted;
        line.stockTienda = stock;
        // true means the line's quantity and amounts changed, not just its running values.
        return rewritten;
    }
    stock = round4(isIncoming(line.tipo) ? stock + line.cantidad : stock - line.cantidad);
    line.stockTienda = stock;
    return false;
}

}  // namespace RunningValues
