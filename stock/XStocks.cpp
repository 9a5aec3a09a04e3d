/*
 * Carries out ActuStock: inside one StockTransaction it reads the line and the article record,
 * then, depending on the type, either changes the pending and exhibition counters or walks the
 * later history of the article, its variation and its shops, updating running values and Stocks
 * rows. The walks share one WalkedLines, so a line changed by a shop walk is the one the article
 * walk sees, and every changed line is written once. Inventory lines that a shop walk rewrites are
 * collected as Rewrite entries, and their quantity and net differences adjust canCom and impCom.
 * The article record is written only when it differs from the one read, and the transaction
 * commits last.
 */
#include "stock/XStocks.h"

#include "common/AnsiLiteral.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "stock/ArticleFigures.h"
#include "stock/KeptStatements.h"
#include "stock/ShopStockRows.h"
#include "stock/StockLineStore.h"
#include "stock/StockNumbers.h"
#include "stock/StockTransaction.h"
#include "stock/StockTypes.h"
#include "stock/WalkedLines.h"

using namespace StockNumbers;
using namespace StockTypes;

namespace {

// Any sign other than "+" or "-" raises an ErrorObject; ActuStock checks the sign before anything
// else, so a bad sign fails even for a skipped type.
bool appliesLine(const std::string &sign)
{
    if (sign == "+")
        return true;
    if (sign == "-")
        return false;
    throw ErrorObject("STOCK", 0, "Signo de movimiento de stock no válido: \""_ansi + sign + "\"", "ActuStock");
}

}  // namespace

TDataSource &XStocks::companyDb()
{
    if (!ODB || !ODB->Connected())
        throw ErrorObject("STOCK", 0, "No hay ninguna empresa abierta.", "STOCKS");
    return *ODB;
}

std::optional<std::string> XStocks::installationShop(TDataSource &db)
{
    if (!KeptStatements::tableExists(db, "Config"))
        return std::nullopt;
    std::string shop = KeptStatements::value(db, "SELECT Tienda FROM Config LIMIT 1", "").text();
    // Trailing spaces are trimmed, so a padded "-" also means no shop.
    while (!shop.empty() && shop.back() == ' ')
        shop.pop_back();
    if (shop.empty() || shop == "-")
        return std::nullopt;
    return shop;
}

void XStocks::announce(const std::string &article)
{
    if (OEMPRESA)
        OEMPRESA->SetUpdated("Articulos", article);
}

void XStocks::storeFigures(TDataSource &db, const ArticleFigures &figures, const ArticleFigures &read)
{
    // With nothing changed there is no write and no announcement.
    if (figures == read)
        return;
    figures.write(db);
    announce(figures.codigo);
}

ArticleRunning XStocks::CalcularPMC(bool apply, const StockLine &at, double startingCost, WalkedLines &walked)
{
    const StockLineStore store(companyDb());
    const WalkScope scope{WalkScope::Kind::Article, at.articulo, {}, {}};
    // With no earlier line the walk starts from no stock and no value, taking the given cost as
    // the average cost.
    ArticleRunning running{0, 0, startingCost};
    if (const auto earlier = store.lastBefore(scope, at))
        running = {earlier->stock, earlier->existencias, earlier->pmc};
    // Applying includes the line itself; taking it out starts after it, so the later lines are
    // recomputed as if it were gone.
    for (StockLine &read : store.from(scope, at, apply))
        RunningValues::articleStep(running, walked.take(std::move(read)));
    return running;
}

double XStocks::CalcularStockVar(bool apply, const StockLine &at, WalkedLines &walked)
{
    const StockLineStore store(companyDb());
    const WalkScope scope{WalkScope::Kind::Variation, at.articulo, at.variacion, {}};
    double stock = 0;
    if (const auto earlier = store.lastBefore(scope, at))
        stock = earlier->stockVar;
    for (StockLine &read : store.from(scope, at, apply))
        RunningValues::variationStep(stock, walked.take(std::move(read)));
    return stock;
}

double XStocks::CalcularStockTienda(bool apply, const StockLine &at, const std::string &shop,
                                    std::map<int64_t, Rewrite> &rewrites, WalkedLines &walked)
{
    const StockLineStore store(companyDb());
    const WalkScope scope{WalkScope::Kind::Shop, at.articulo, at.variacion, shop};
    double stock = 0;
    if (const auto earlier = store.lastBefore(scope, at))
        stock = RunningValues::shopStockAfter(*earlier, shop);
    for (StockLine &read : store.from(scope, at, apply)) {
        StockLine &line = walked.take(std::move(read));
        // The figures before the step are kept, since shopStep may rewrite an inventory line's
        // quantity and net.
        const double quantityBefore = line.cantidad;
        const double netBefore = line.neto;
        if (RunningValues::shopStep(stock, shop, line)) {
            // try_emplace keeps the first before values when the row is walked again for the other
            // shop of a transfer, while the after values always take the latest step's.
            auto [entry, added] = rewrites.try_emplace(line.rowId, Rewrite{quantityBefore, netBefore, 0, 0});
            entry->second.quantityAfter = line.cantidad;
            entry->second.netAfter = line.neto;
        }
    }
    return stock;
}

void XStocks::ActuStock(const std::string &sign, const std::string &shop, const std::string &article,
                        const std::string &variation, double quantity, double net, const Date &date,
                        const std::string &time, const std::string &type, const std::string &number, double line,
                        const std::string &targetShop)
{
    const bool apply = appliesLine(sign);
    if (isSkipped(type) || article == "*")
        return;
    TDataSource &db = companyDb();
    StockTransaction transaction(db);
    const std::optional<ArticleFigures> found = ArticleFigures::read(db, article);
    // With no article record there is nothing to change, and the empty savepoint is released.
    if (!found) {
        transaction.commit();
        return;
    }
    ArticleFigures figures = *found;
    const StockLineStore store(db);

    StockLine moved;
    const std::optional<StockLine> stored = store.find(type, number, line);
    // A stored line is used only when it belongs to the given article; otherwise the line is built
    // from the arguments.
    if (stored && stored->articulo == article) {
        moved = *stored;
    } else {
        moved.tipo = type;
        moved.numero = number;
        moved.nLinea = line;
        moved.fecha = date;
        moved.hora = time;
        moved.articulo = article;
        moved.variacion = variation;
        moved.tienda = shop;
        moved.aTienda = targetShop;
        moved.cantidad = moved.inv = quantity;
        moved.importe = moved.neto = net;
    }
    // CV always follows the type, whatever was stored.
    moved.cv = purchaseOrSale(moved.tipo);
    // A stored line's running values start again from nothing, and its place in the key
    // order must be right before a walk looks for it.
    WalkedLines walked;
    if (moved.rowId) {
        if (moved.cv != stored->cv)
            store.writeCv(moved);
        // walked starts from the stored version, so the line is written at the end whenever its
        // cleared running values end up different.
        moved.clearRunning();
        walked.start(*stored, moved);
    }

    std::map<int64_t, Rewrite> rewrites;
    // A type that matches none of these branches walks nothing.
    if (!figures.keepsStock)
        figures.clearStock();
    else if (moved.tipo == "PC" || moved.tipo == "PE" || moved.tipo == "EX" || moved.tipo == "PT")
        applyCounters(db, figures, moved, apply);
    else if (isMovement(moved.tipo) || moved.tipo == "TR")
        moveStock(db, figures, moved, apply, rewrites, walked);
    // The last-deal queries below read the table with these writes already made.
    walked.write(store);

    // The totals count each line as it stands after the walks: an inventory line with the
    // quantity and amounts it was given for its count.
    if (isMovement(moved.tipo)) {
        StockLine counted = moved;
        // Only when applying does a rewritten inventory line count with its new quantity and net;
        // when the line is taken out, its figures as read are subtracted.
        if (const auto rewritten = rewrites.find(moved.rowId); apply && rewritten != rewrites.end()) {
            counted.cantidad = rewritten->second.quantityAfter;
            counted.neto = rewritten->second.netAfter;
        }
        figures.addToTotals(counted, apply ? 1 : -1);
    }
    // Each other rewritten line shifts the totals by its difference: a quantity rewritten from 5
    // to 8 raises canCom from 100 to 103.
    for (const auto &[rowId, rewrite] : rewrites) {
        if (rowId == moved.rowId)
            continue;
        figures.canCom = round4(figures.canCom + round4(rewrite.quantityAfter) - round4(rewrite.quantityBefore));
        figures.impCom = round4(figures.impCom + round4(rewrite.netAfter) - round4(rewrite.netBefore));
    }
    // When taken out, the line is still stored, so it is left out of the last purchase or sale.
    const int64_t leaveOut = apply ? 0 : moved.rowId;
    if (isPurchase(moved.tipo)) {
        const LastDeal last = store.lastPurchase(article, leaveOut);
        figures.fUlCom = last.date;
        figures.pUlCom = last.price;
    } else if (isOutgoing(moved.tipo)) {
        const LastDeal last = store.lastSale(article, leaveOut);
        figures.fUlVen = last.date;
        figures.pUlVen = last.price;
    }
    figures.settleProfit();
    storeFigures(db, figures, *found);
    // An exception before this point leaves the transaction to roll back in its destructor.
    transaction.commit();
}

void XStocks::applyCounters(TDataSource &db, ArticleFigures &figures, const StockLine &line, bool apply)
{
    // Signed by apply: a quantity of 3 taken out gives -3.
    const double change = (apply ? 1 : -1) * round4(line.cantidad);
    if (line.tipo == "PT") {
        // PT counts only between shops; the installation's shop counter rises when the transfer
        // arrives there and falls when it leaves, and the source shop's row gets the opposite of
        // the target's change.
        if (!line.movesBetweenShops())
            return;
        if (const auto own = installationShop(db)) {
            if (line.aTienda == *own)
                figures.stockPenT = round4(figures.stockPenT + change);
            else if (line.tienda == *own)
                figures.stockPenT = round4(figures.stockPenT - change);
        }
        if (!line.tienda.empty())
            changeShopCounter(db, line, line.tienda, &ShopStock::stockPenT, -change, apply);
        changeShopCounter(db, line, line.aTienda, &ShopStock::stockPenT, change, apply);
        return;
    }
    // EX keeps the exhibition counters; PC and PE switch to the pending purchase and pending sale
    // ones.
    double ArticleFigures::*articleCounter = &ArticleFigures::stockExpo;
    double ShopStock::*shopCounter = &ShopStock::stockExpo;
    if (line.tipo == "PC") {
        articleCounter = &ArticleFigures::stockPenC;
        shopCounter = &ShopStock::stockPenC;
    } else if (line.tipo == "PE") {
        articleCounter = &ArticleFigures::stockPenV;
        shopCounter = &ShopStock::stockPenV;
    }
    figures.*articleCounter = round4(figures.*articleCounter + change);
    if (!line.tienda.empty())
        changeShopCounter(db, line, line.tienda, shopCounter, change, apply);
}

void XStocks::moveStock(TDataSource &db, ArticleFigures &figures, const StockLine &line, bool apply,
                        std::map<int64_t, Rewrite> &rewrites, WalkedLines &walked)
{
    // A non-transfer walks its own shop, even the empty one, so its lines still reach walked and
    // rewrites; a transfer walks both shops only when it moves between two, and otherwise none.
    std::vector<std::string> shops;
    if (line.tipo != "TR")
        shops = {line.tienda};
    else if (line.movesBetweenShops())
        shops = {line.tienda, line.aTienda};
    for (const std::string &shop : shops) {
        const double stock = CalcularStockTienda(apply, line, shop, rewrites, walked);
        // Stocks rows exist only for named shops.
        if (!shop.empty())
            setShopStock(db, line, shop, stock, apply);
    }
    // A transfer changes the article's figures only through the inventory counts after it.
    if (!isMovement(line.tipo) && rewrites.empty())
        return;
    const ArticleRunning running = CalcularPMC(apply, line, figures.costo, walked);
    figures.stock = running.stock;
    figures.existencias = running.value;
    figures.pmc = running.pmc;
    if (!line.variacion.empty()) {
        // The variation walk runs even without a Variaciones table, so its running values still
        // reach the lines.
        const double stock = CalcularStockVar(apply, line, walked);
        if (KeptStatements::tableExists(db, "Variaciones"))
            KeptStatements::run(db, "UPDATE Variaciones SET Stock=? WHERE Articulo=? AND Variacion=?",
                                {stock, line.articulo, line.variacion});
    }
}

void XStocks::changeShopCounter(TDataSource &db, const StockLine &line, const std::string &shop,
                                double ShopStock::*counter, double change, bool apply)
{
    changeShopRow(db, line, shop, apply, [&](ShopStock &row) { row.*counter = round4(row.*counter + change); });
}

void XStocks::setShopStock(TDataSource &db, const StockLine &line, const std::string &shop, double stock,
                           bool apply)
{
    changeShopRow(db, line, shop, apply, [&](ShopStock &row) { row.stock = stock; });
}

void XStocks::changeShopRow(TDataSource &db, const StockLine &line, const std::string &shop, bool apply,
                            const std::function<void(ShopStock &)> &change)
{
    std::optional<ShopStock> row = ShopStockRows::read(db, line.articulo, line.variacion, shop);
    if (!row) {
        // Taking a line out never creates a row.
        if (!apply)
            return;
        row = ShopStock{line.articulo, line.variacion, shop};
    }
    change(*row);
    ShopStockRows::save(db, *row);
    // Only a line that is taken out can leave a row unused.
    if (!apply)
        dropUnusedRow(db, *row, line.rowId);
}

void XStocks::dropUnusedRow(TDataSource &db, const ShopStock &row, int64_t leaveOut)
{
    // A row that holds reserved stock stays even with no lines.
    if (row.stockRes == 0 && !StockLineStore(db).shopHasLines(row.articulo, row.variacion, row.tienda, leaveOut))
        ShopStockRows::remove(db, row);
}
