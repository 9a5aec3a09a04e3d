#pragma once
// The stock engine's reads and writes of Lineas: a line by its identity (Tipo, Numero,
// NLinea), the starting point and the tail of each walk, an article's whole history, the
// running values, and the last purchase and sale. Every value is a bound parameter.
#include "stock/StockLine.h"

#include <optional>
#include <string>
#include <vector>

class TDataSource;

// Which lines a walk visits: the article's, a variation's or a shop's (with its variation).
struct WalkScope
{
    enum class Kind { Article, Variation, Shop } kind = Kind::Article;
    std::string article;
    std::string variation;
    std::string shop;
};

// The date and unit price of the latest purchase or sale in key order; the price is that of
// the latest one whose net amount per unit is not 0.
struct LastDeal
{
    Date date;
    double price = 0;
};

class StockLineStore
{
public:
    explicit StockLineStore(TDataSource &db) : m_db(db) {}

    std::optional<StockLine> find(const std::string &type, const std::string &number, double line) const;
    // The last line of the walk earlier than the given one.
    std::optional<StockLine> lastBefore(const WalkScope &scope, const StockLine &at) const;
    // The lines of the walk after the given one (and the line itself when inclusive), in key order.
    std::vector<StockLine> from(const WalkScope &scope, const StockLine &at, bool inclusive) const;
    // Every line of the article, in key order; a line stored with the wrong CV is corrected
    // first, so that the order is the engine's.
    std::vector<StockLine> allLines(const std::string &article) const;

    // Stores the line's CV.
    void writeCv(const StockLine &line) const;
    // Stores the line's quantity, amounts and running values.
    void writeFigures(const StockLine &line) const;

    // Over the article's purchases (EN, AC, FC) or its sales (AL, OR, OM), leaving out the line
    // of the row id when given.
    LastDeal lastPurchase(const std::string &article, int64_t leaveOut) const;
    LastDeal lastSale(const std::string &article, int64_t leaveOut) const;

    // Whether any line but the one left out gives the shop a figure of the article's variation:
    // a movement, a pending purchase, pending sale or exhibition in the shop, or a transfer or
    // pending transfer from or to it.
    bool shopHasLines(const std::string &article, const std::string &variation, const std::string &shop,
                      int64_t leaveOut) const;

private:
    // Every line of a long query, read as it comes.
    std::vector<StockLine> readAll(const std::string &sql, const Params &params) const;
    // Stores "C" or "V" of every line of the article whose CV does not match its type.
    void settlePurchaseOrSale(const std::string &article) const;
    std::vector<StockLine> walk(const WalkScope &scope, const StockLine *at, const char *relation,
                                bool descending, bool firstOnly) const;
    LastDeal lastDeal(const std::string &article, const char *types, int64_t leaveOut) const;

    TDataSource &m_db;
};
