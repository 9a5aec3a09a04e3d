#pragma once
// The least work that gives the stock engine's figures, written straight on SQLite's C
// interface with statements prepared once: the floor that the engine is measured against.
//
//   recalculate(article): one transaction; one SELECT of the article's lines in key order; the
//     shop, variation and article walks in memory (the engine's own step rules); one UPDATE
//     per changed line; the article's stock, value and cost, its Stocks rows and variations.
//   applyAppended(line): one transaction; the article record; the line; for its shop, its
//     variation and the article the last line before it and the lines from it on; one UPDATE
//     per changed line; the article record, the Stocks row, the variation and the change mark.
#include <sqlite3.h>

#include <memory>
#include <string>

class StockLowerBound
{
public:
    explicit StockLowerBound(sqlite3 *db);
    ~StockLowerBound();

    void recalculate(const std::string &article);

    struct Appended
    {
        std::string type, number, date, time, article, variation, shop;
        double line = 0;
    };
    // A sale or purchase saved after every other line of its article (no transfer, no count).
    void applyAppended(const Appended &line);

private:
    struct Statements;
    sqlite3 *m_db;
    std::unique_ptr<Statements> m_statements;
};
