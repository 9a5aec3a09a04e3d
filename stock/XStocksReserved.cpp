// XStocks::ActuStockRes: the reserved stock of an article, its variation and its shops.
#include "stock/XStocks.h"

#include "data/DataSource.h"
#include "stock/ArticleFigures.h"
#include "stock/KeptStatements.h"
#include "stock/ReservedStock.h"
#include "stock/ShopStockRows.h"
#include "stock/StockTransaction.h"

// Reserved stock is counted only while it is kept; otherwise the function returns before opening a
// transaction.
void XStocks::ActuStockRes(const std::string &article, const std::string &variation, const std::string &shop)
{
    if (article == "*")
        return;
    TDataSource &db = companyDb();
    const ReservedStock reserved(db);
    if (!reserved.kept())
        return;
    StockTransaction transaction(db);
    const std::optional<ArticleFigures> found = ArticleFigures::read(db, article);
    // An article that is missing or keeps no stock is left as it is.
    if (!found || !found->keepsStock) {
        transaction.commit();
        return;
    }
    ArticleFigures figures = *found;
    figures.stockRes = reserved.total(article);
    if (!variation.empty() && KeptStatements::tableExists(db, "Variaciones")) {
        const double quantity = reserved.total(article, variation);
        // "IS NOT" writes only a changed value, and also overwrites a NULL.
        KeptStatements::run(db, "UPDATE Variaciones SET StockRes=? WHERE Articulo=? AND Variacion=? AND StockRes IS NOT ?",
                            {quantity, article, variation, quantity});
    }

    // An empty shop means every shop in Tiendas, in code order.
    std::vector<std::string> shops;
    if (!shop.empty())
        shops = {shop};
    else
        for (const Row &row : KeptStatements::rows(db, "SELECT Codigo FROM Tiendas ORDER BY Codigo"))
            shops.push_back(row[0].text());
    const std::map<std::string, double> byShop = reserved.byShop(article, variation);
    for (const std::string &code : shops) {
        std::optional<ShopStock> row = ShopStockRows::read(db, article, variation, code);
        const auto sum = byShop.find(code);
        // A shop is skipped when it has no reservation and no stored non-zero reserved stock; a
        // stored value with no reservation left is set to 0.
        const bool present = sum != byShop.end() || (row && row->stockRes != 0);
        if (!present)
            continue;
        const double quantity = sum != byShop.end() ? sum->second : 0.0;
        // Unchanged rows are not written, and a missing row is created with only its reserved
        // stock.
        if (row && row->stockRes == quantity)
            continue;
        if (!row)
            row = ShopStock{article, variation, code};
        row->stockRes = quantity;
        ShopStockRows::save(db, *row);
        dropUnusedRow(db, *row, 0);
    }
    storeFigures(db, figures, *found);
    transaction.commit();
}
