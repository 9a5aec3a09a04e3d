#pragma once
// One savepoint around each call of the stock engine: all of a call's changes happen or
// none do, inside the caller's transaction (a document save) as well as on their own.
// While it lasts the data source raises its errors, so a failed statement always ends in
// the rollback.
class TDataSource;

class StockTransaction
{
public:
    explicit StockTransaction(TDataSource &db);
    // Rolls the changes back unless committed.
    ~StockTransaction();
    StockTransaction(const StockTransaction &) = delete;
    StockTransaction &operator=(const StockTransaction &) = delete;

    void commit();

private:
    TDataSource &m_db;
    bool m_abortOnErrors;
    bool m_open = false;
};
