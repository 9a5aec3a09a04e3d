#pragma once
// The stock of an article's variation in one shop (a row of Stocks).
#include <optional>
#include <string>
#include <vector>

class TDataSource;

struct ShopStock
{
    std::string articulo;
    std::string variacion;
    std::string tienda;
    double stock = 0;
    double stockPenC = 0;
    double stockPenV = 0;
    double stockPenT = 0;
    double stockRes = 0;
    double stockExpo = 0;
    bool stored = false;

    bool sameFigures(const ShopStock &other) const;
};

namespace ShopStockRows {

std::optional<ShopStock> read(TDataSource &db, const std::string &article, const std::string &variation,
                              const std::string &shop);
// Every row of the article.
std::vector<ShopStock> ofArticle(TDataSource &db, const std::string &article);
// Updates a stored row, inserts another.
void save(TDataSource &db, ShopStock &row);
void remove(TDataSource &db, const ShopStock &row);

}  // namespace ShopStockRows
