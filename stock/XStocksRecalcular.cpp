// XStocks::RecalcularArticulo: every figure of an article from all its lines, walked in key
// order through the same steps as the line-by-line path.
#include "stock/XStocks.h"

#include "data/DataSource.h"
#include "stock/ArticleFigures.h"
#include "stock/KeptStatements.h"
#include "stock/ReservedStock.h"
#include "stock/ShopStockRows.h"
#include "stock/StockLineStore.h"
#include "stock/StockNumbers.h"
#include "stock/StockTransaction.h"
#include "stock/StockTypes.h"

#include <algorithm>
#include <set>
#include <utility>

using namespace StockNumbers;
using namespace StockTypes;

namespace {

using ShopKey = std::pair<std::string, std::string>;  // variation, shop

// The (variation, shop) pairs that the line gives a Stocks row: its shop for a movement, a
// pending purchase, pending sale or exhibition, and both shops of a transfer or pending
// transfer between two shops. Lines without a shop give none.
std::vector<ShopKey> shopsNamed(const StockLine &line)
{
    std::vector<ShopKey> keys;
    if (line.tipo == "TR" || line.tipo == "PT") {
        if (!line.movesBetweenShops())
            return keys;
        if (!line.tienda.empty())
            keys.emplace_back(line.variacion, line.tienda);
        keys.emplace_back(line.variacion, line.aTienda);
    } else if ((isMovement(line.tipo) || line.tipo == "PC" || line.tipo == "PE" || line.tipo == "EX") &&
               !line.tienda.empty()) {
        keys.emplace_back(line.variacion, line.tienda);
    }
    return keys;
}

// The shops whose running stock the line moves: its shop for a movement ("" without one),
// both shops of a transfer between two shops.
std::vector<const std::string *> shopsMoved(const StockLine &line)
{
    if (line.tipo == "TR")
        return line.movesBetweenShops() ? std::vector{&line.tienda, &line.aTienda} : std::vector<const std::string *>{};
    if (isMovement(line.tipo))
        return {&line.tienda};
    return {};
}

void addDeal(Date &date, double &price, const StockLine &line)
{
    date = line.fecha;
    if (line.neto != 0 && line.cantidad != 0)
        price = round4(line.neto / line.cantidad);
}

}  // namespace

void XStocks::RecalcularArticulo(const std::string &article, const std::optional<std::vector<std::string>> &shops)
{
    // The article code "*" returns before any transaction is opened or anything is read.
    if (article == "*")
        return;
    TDataSource &db = companyDb();
    StockTransaction transaction(db);
    // When the article is not found, the transaction is still committed and nothing else is read
    // or written.
    const std::optional<ArticleFigures> found = ArticleFigures::read(db, article);
    if (!found) {
        transaction.commit();
        return;
    }
    ArticleFigures figures = *found;
    const StockLineStore store(db);
    std::vector<StockLine> lines = store.allLines(article);
    // The untouched copy lets the write-back below store only the lines whose figures the walks
    // changed, pairing them by index since the vector is never reordered.
    const std::vector<StockLine> before = lines;
    // With no shop list every shop is in scope; a given but empty list leaves every shop out.
    auto inScope = [&](const std::string &shop) {
        return !shops || std::find(shops->begin(), shops->end(), shop) != shops->end();
    };

    // Running values start from nothing, but those of shops left out stay as they are.
    for (StockLine &line : lines) {
        // clearRunning wipes every running value, so the stored ones are saved first; a left-out
        // shop's walk is skipped below, so its stored figures are put back instead of recomputed.
        const double sourceStock = line.stockTienda;
        const double targetStock = line.stockTienda2;
        line.clearRunning();
        if (figures.keepsStock && !inScope(line.tienda) && RunningValues::countsForShop(line, line.variacion, line.tienda))
            line.stockTienda = sourceStock;
        if (figures.keepsStock && line.tipo == "TR" && line.movesBetweenShops() && !inScope(line.aTienda))
            line.stockTienda2 = targetStock;
    }

    // Every Stocks row the lines call for, keyed by (variation, shop); rows are reconciled against
    // it after the walks.
    std::map<ShopKey, ShopStock> entries;
    std::map<std::string, double> variationStock;
    if (figures.keepsStock) {
        // Shops first: their inventory counts fix the quantities that the other walks add up.
        // Every (variation, shop) walk at once, in one pass over the lines.
        std::map<ShopKey, double> shopStock;
        // Each key's running stock starts at 0 on first use through operator[] and is advanced
        // line by line in key order. Movements without a shop are walked under the key with an
        // empty shop.
        for (StockLine &line : lines)
            for (const std::string *shop : shopsMoved(line))
                if (inScope(*shop))
                    RunningValues::shopStep(shopStock[{line.variacion, *shop}], *shop, line);
        // Lines without a variation take no part in any variation's stock.
        for (StockLine &line : lines)
            if (!line.variacion.empty() && RunningValues::countsForVariation(line, line.variacion))
                RunningValues::variationStep(variationStock[line.variacion], line);
        // The article walk starts from zero stock and value, with the article's cost as its
        // starting average cost.
        ArticleRunning running{0, 0, figures.costo};
        for (StockLine &line : lines)
            if (RunningValues::countsForArticle(line))
                RunningValues::articleStep(running, line);
        figures.stock = running.stock;
        figures.existencias = running.value;
        figures.pmc = running.pmc;

        figures.stockPenC = figures.stockPenV = figures.stockPenT = figures.stockExpo = 0;
        // Without an installation shop, pending transfers leave the article's pending-transfer
        // figure at 0.
        const std::optional<std::string> own = installationShop(db);
        // try_emplace makes a row only the first time a key is met, so later lines add onto the
        // same row.
        auto entry = [&](const std::string &variation, const std::string &shop) -> ShopStock & {
            auto [at, added] = entries.try_emplace({variation, shop}, ShopStock{article, variation, shop});
            return at->second;
        };
        for (const StockLine &line : lines) {
            // Every shop a line names gets a row, even when all its counters end at zero.
            for (const auto &[variation, shop] : shopsNamed(line))
                if (inScope(shop))
                    entry(variation, shop);
            const double quantity = round4(line.cantidad);
            // The member pointers pick the one article and shop counter that a pending purchase,
            // pending sale or exhibition line adds its quantity to.
            double ArticleFigures::*articleCounter = nullptr;
            double ShopStock::*shopCounter = nullptr;
            if (line.tipo == "PC") {
                articleCounter = &ArticleFigures::stockPenC;
                shopCounter = &ShopStock::stockPenC;
            } else if (line.tipo == "PE") {
                articleCounter = &ArticleFigures::stockPenV;
                shopCounter = &ShopStock::stockPenV;
            } else if (line.tipo == "EX") {
                articleCounter = &ArticleFigures::stockExpo;
                shopCounter = &ShopStock::stockExpo;
            } else if (line.tipo == "PT" && line.movesBetweenShops()) {
                // A pending transfer into the installation's shop raises its pending figure and
                // one out of it lowers it; moving 5 from the own shop to another gives -5.
                if (own && line.aTienda == *own)
                    figures.stockPenT = round4(figures.stockPenT + quantity);
                else if (own && line.tienda == *own)
                    figures.stockPenT = round4(figures.stockPenT - quantity);
                if (!line.tienda.empty() && inScope(line.tienda)) {
                    ShopStock &source = entry(line.variacion, line.tienda);
                    source.stockPenT = round4(source.stockPenT - quantity);
                }
                if (inScope(line.aTienda)) {
                    ShopStock &target = entry(line.variacion, line.aTienda);
                    target.stockPenT = round4(target.stockPenT + quantity);
                }
            }
            if (articleCounter) {
                figures.*articleCounter = round4(figures.*articleCounter + quantity);
                if (!line.tienda.empty() && inScope(line.tienda)) {
                    ShopStock &row = entry(line.variacion, line.tienda);
                    row.*shopCounter = round4(row.*shopCounter + quantity);
                }
            }
        }
        // Rows for keys with no shop walk (a shop named only by pending or exhibition lines) get
        // stock 0.
        for (auto &[key, row] : entries)
            row.stock = shopStock.count(key) ? shopStock[key] : 0.0;
    } else {
        // An article that keeps no stock has its stock figures cleared, and entries and
        // variationStock stay empty, so its shop rows are removed below.
        figures.clearStock();
    }

    // Purchase and sale totals, last prices and last dates are rebuilt from movement lines only;
    // the last purchase or sale in key order sets the last price and date.
    figures.canCom = figures.impCom = figures.canVen = figures.impVen = 0;
    figures.pUlCom = figures.pUlVen = 0;
    figures.fUlCom = figures.fUlVen = Date{};
    for (const StockLine &line : lines) {
        if (!isMovement(line.tipo))
            continue;
        figures.addToTotals(line, 1);
        if (isPurchase(line.tipo))
            addDeal(figures.fUlCom, figures.pUlCom, line);
        else if (isOutgoing(line.tipo))
            addDeal(figures.fUlVen, figures.pUlVen, line);
    }
    // Profit is settled only after all totals are summed.
    figures.settleProfit();

    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].sameFigures(before[i]))
            store.writeFigures(lines[i]);

    const ReservedStock reserved(db);
    // Out-of-scope rows are left as stored. A wanted row is marked stored so the final loop does
    // not save it again, and it keeps the stored reserved stock only while reserved stock is kept.
    for (ShopStock &row : ShopStockRows::ofArticle(db, article)) {
        if (!inScope(row.tienda))
            continue;
        const auto wanted = entries.find({row.variacion, row.tienda});
        if (wanted != entries.end()) {
            wanted->second.stored = true;
            wanted->second.stockRes = reserved.kept() ? row.stockRes : 0.0;
            if (!wanted->second.sameFigures(row))
                ShopStockRows::save(db, wanted->second);
        } else if (figures.keepsStock && reserved.kept() && row.stockRes != 0) {
            ShopStock kept{article, row.variacion, row.tienda};
            kept.stockRes = row.stockRes;
            kept.stored = true;
            if (!kept.sameFigures(row))
                ShopStockRows::save(db, kept);
        } else {
            ShopStockRows::remove(db, row);
        }
    }
    // Rows still unmarked had no stored row, so they are saved as new.
    for (auto &[key, row] : entries)
        if (!row.stored)
            ShopStockRows::save(db, row);

    std::set<std::string> variations;
    // The variation table is optional; when present, each stored variation's stock is set to its
    // walked value, or 0 if no line counted for it, and written only when it differs.
    if (KeptStatements::tableExists(db, "Variaciones")) {
        for (const Row &row :
             KeptStatements::rows(db, "SELECT Variacion,Stock FROM Variaciones WHERE Articulo=?", {article})) {
            const std::string variation = row[0].text();
            variations.insert(variation);
            const auto walked = variationStock.find(variation);
            const double stock = walked != variationStock.end() ? walked->second : 0.0;
            if (row[1].number() != stock)
                KeptStatements::run(db, "UPDATE Variaciones SET Stock=? WHERE Articulo=? AND Variacion=?",
                                    {stock, article, variation});
        }
    }
    // Reserved stock is zeroed unless the article keeps stock and reserved stock is kept.
    if (!figures.keepsStock || !reserved.kept())
        figures.stockRes = 0;
    storeFigures(db, figures, *found);
    // Reserved stock is then recomputed for every known variation, with "" standing for the
    // article without variation when none is known. Without a shop list there is one call per
    // variation with an empty shop, which covers every shop; with a list, empty names are skipped.
    if (figures.keepsStock && reserved.kept()) {
        for (const auto &[variation, stock] : variationStock)
            variations.insert(variation);
        for (const auto &[key, row] : entries)
            variations.insert(key.first);
        if (variations.empty())
            variations.insert(std::string());
        const std::vector<std::string> reservedShops = shops ? *shops : std::vector<std::string>{std::string()};
        for (const std::string &variation : variations)
            for (const std::string &shop : reservedShops)
                if (!shops || !shop.empty())
                    ActuStockRes(article, variation, shop);
    }
    transaction.commit();
}
