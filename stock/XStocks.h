#pragma once
// XStocks: the stock engine. It keeps, on every movement line of an article (Lineas), the
// running stock, value and average cost of the article, the running stock of its variation
// and of its shop (and of the target shop of a transfer); on the article record the current
// totals, the purchase and sale aggregates, profit and margin; in Stocks the stock per
// variation and shop with the pending, exhibition and reserved quantities.
//
// ActuStock applies or takes out one line as a document is saved and walks only the history
// after it; RecalcularArticulo recomputes an article from all its lines. Both give the same
// figures: the lines applied one by one, in any order, end as the recomputation of the final
// lines does, and a second recomputation changes nothing.
//
// Every call works through the company data source (ODB) in one transaction of its own (a
// savepoint inside the caller's): a failure raises the error and leaves every figure as it was.
// The host program may replace the engine by registering "TStocks" (see StockEngine.h).
#include "common/Value.h"
#include "stock/RunningValues.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TDataSource;
struct ArticleFigures;
struct ShopStock;
class StockLineStore;
class WalkedLines;

class XStocks : public Object
{
public:
    XStocks() = default;
    ~XStocks() override = default;

    // Recomputes every figure of the article from all its lines. With shops given, only the
    // running stock and the Stocks rows of those shops ("" for the lines without a shop) are
    // recomputed, the rest of each shop's figures left as they are.
    virtual void RecalcularArticulo(const std::string &article,
                                    const std::optional<std::vector<std::string>> &shops = std::nullopt);

    // Applies ("+") or takes out ("-") the line of the type, number and line number. The line is
    // read from Lineas when it is stored there: "+" comes after the line is written and "-"
    // before it is rewritten or deleted, as a document save does; the values given count for a
    // line that is not stored. The target shop is that of a transfer ("TR") or pending transfer
    // ("PT"); a document form passes its line's ATienda.
    virtual void ActuStock(const std::string &sign, const std::string &shop, const std::string &article,
                           const std::string &variation, double quantity, double net, const Date &date,
                           const std::string &time, const std::string &type, const std::string &number,
                           double line, const std::string &targetShop);

    // Recomputes the reserved stock (open gift lists and active reservations) of the article, of
    // the variation when given, and per shop: every shop of Tiendas, or only the shop given.
    virtual void ActuStockRes(const std::string &article, const std::string &variation = {},
                              const std::string &shop = {});

protected:
    // What a walk of the line-by-line path does, from the given line on: with the line ("+") or
    // as if it were gone ("-"). Each returns the value after the last line of its walk.
    // The lines walked are taken from, and left in, walked (written when the call ends).
    ArticleRunning CalcularPMC(bool apply, const StockLine &at, double startingCost, WalkedLines &walked);
    double CalcularStockVar(bool apply, const StockLine &at, WalkedLines &walked);
    // Inventory lines that the walk rewrites are added to rewrites, by row id.
    struct Rewrite
    {
        double quantityBefore = 0;
        double netBefore = 0;
        double quantityAfter = 0;
        double netAfter = 0;
    };
    double CalcularStockTienda(bool apply, const StockLine &at, const std::string &shop,
                               std::map<int64_t, Rewrite> &rewrites, WalkedLines &walked);

    // The company data source, or an error when no company is open.
    static TDataSource &companyDb();
    // The shop of this installation (Config.Tienda), none when it is "-" or empty.
    static std::optional<std::string> installationShop(TDataSource &db);
    // Announces a change of the article record.
    static void announce(const std::string &article);
    // Writes the article's figures and announces the change when they differ from those read.
    static void storeFigures(TDataSource &db, const ArticleFigures &figures, const ArticleFigures &read);

private:
    void applyCounters(TDataSource &db, ArticleFigures &figures, const StockLine &line, bool apply);
    void moveStock(TDataSource &db, ArticleFigures &figures, const StockLine &line, bool apply,
                   std::map<int64_t, Rewrite> &rewrites, WalkedLines &walked);
    // Changes one counter of the Stocks row of the line's variation in the shop.
    void changeShopCounter(TDataSource &db, const StockLine &line, const std::string &shop, double ShopStock::*counter,
                           double change, bool apply);
    // The running stock of the shop after its latest line, in its Stocks row.
    void setShopStock(TDataSource &db, const StockLine &line, const std::string &shop, double stock, bool apply);
    // Changes the Stocks row of the line's variation in the shop: a missing row is made when
    // the line is applied; when it is taken out, a missing row stays missing and a row left
    // unused is removed.
    void changeShopRow(TDataSource &db, const StockLine &line, const std::string &shop, bool apply,
                       const std::function<void(ShopStock &)> &change);
    // Removes a Stocks row that no line but the one taken out names any more and that holds no
    // reserved stock, as a recomputation would not make it.
    void dropUnusedRow(TDataSource &db, const ShopStock &row, int64_t leaveOut);
};
