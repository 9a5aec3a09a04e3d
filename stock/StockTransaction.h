#pragma once
// One savepoint around each call of the stock engine: all of a call's changes happen or
// none do, inside the caller's transaction (a document save) as well as on their own.
// While it lasts the data source raises its errors, so a failed statement always ends in
// the rollback. A call always leaves the connection as it found it: outside a transaction
// when it began outside one, even when the database refuses the commit (locked by another
// connection).
class TDataSource;

class StockTransaction
{
public:
    explicit StockTransaction(TDataSource &db);
    // Rolls the changes back unless committed.
    ~StockTransaction();
    StockTransaction(const StockTransaction &) = delete;
    StockTransaction &operator=(const StockTransaction &) = delete;

    // Raises the error when the commit is refused, with the call's changes rolled back.
    void commit();

private:
    void rollBack();

    TDataSource &m_db;
    bool m_abortOnErrors;
    // The savepoint began the transaction: releasing it is the commit, and only a
    // rollback of the whole transaction undoes it for certain.
    bool m_outermost = false;
    bool m_open = false;
};
