/*
 * Keeps one stock engine per run, made on first use through the registry of makers by name, and
 * forwards the ACTUSTOCK, STOCKARTICULO and ACTUSTOCKRES procedures to it. The base class
 * registers its maker under "XStocks" during static initialisation. resetStocks drops the cached
 * engine, so the next STOCKS call builds it again.
 */
#include "stock/StockEngine.h"

#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"

namespace {

// The maker returns a new base engine wrapped as an Object value.
const FunctionRegistration baseEngine("XStocks", [](const Arguments &) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<XStocks>()));
});

std::shared_ptr<XStocks> &engine()
{
    // A function-local static, so it is built on first use rather than depending on the order of
    // static initialisation.
    static std::shared_ptr<XStocks> stocks;
    return stocks;
}

}  // namespace

std::shared_ptr<XStocks> STOCKS()
{
    std::shared_ptr<XStocks> &stocks = engine();
    if (!stocks) {
        // When the result is not an XStocks, the error is thrown with the cache still null, so the
        // next call tries again.
        stocks = std::dynamic_pointer_cast<XStocks>(FUNCEXECUTETX("Stocks").object());
        if (!stocks)
            throw ErrorObject("STOCK", 0, "La clase del motor de stock no es válida."_ansi, "STOCKS");
    }
    return stocks;
}

void resetStocks()
{
    engine().reset();
}

void ACTUSTOCK(const std::string &sign, const std::string &shop, const std::string &article,
               const std::string &variation, double quantity, double net, const Date &date, const std::string &time,
               const std::string &type, const std::string &number, double line, const std::string &targetShop)
{
    STOCKS()->ActuStock(sign, shop, article, variation, quantity, net, date, time, type, number, line, targetShop);
}

void STOCKARTICULO(const std::string &article, const std::optional<std::vector<std::string>> &shops)
{
    STOCKS()->RecalcularArticulo(article, shops);
}

void ACTUSTOCKRES(const std::string &article, const std::string &variation, const std::string &shop)
{
    STOCKS()->ActuStockRes(article, variation, shop);
}
