#include "stock/StockTransaction.h"

#include "data/SQLiteDataSource.h"
#include "stock/KeptStatements.h"

namespace {

constexpr const char *savepoint = "stock_engine";

bool insideTransaction(TDataSource &db)
{
    // Other sources are taken to be inside their caller's transaction: the engine then never
    // ends one that is not its own.
    const auto *local = dynamic_cast<TSQLiteDataSource *>(&db);
    return !local || !local->Handle() || sqlite3_get_autocommit(local->Handle()) == 0;
}

}  // namespace

StockTransaction::StockTransaction(TDataSource &db) : m_db(db), m_abortOnErrors(db.lAbortOnErrors)
{
    m_db.lAbortOnErrors = true;
    m_outermost = !insideTransaction(db);
    try {
        KeptStatements::run(m_db, std::string("SAVEPOINT ") + savepoint);
    } catch (...) {
        m_db.lAbortOnErrors = m_abortOnErrors;
        throw;
    }
    m_open = true;
}

StockTransaction::~StockTransaction()
{
    if (m_open)
        rollBack();
    m_db.lAbortOnErrors = m_abortOnErrors;
}

void StockTransaction::commit()
{
    try {
        KeptStatements::run(m_db, std::string("RELEASE ") + savepoint);
    } catch (...) {
        // A refused commit leaves the transaction open; it must not outlive the call.
        rollBack();
        throw;
    }
    m_open = false;
}

void StockTransaction::rollBack()
{
    m_open = false;
    try {
        if (m_outermost) {
            KeptStatements::run(m_db, "ROLLBACK");
        } else {
            KeptStatements::run(m_db, std::string("ROLLBACK TO ") + savepoint);
            KeptStatements::run(m_db, std::string("RELEASE ") + savepoint);
        }
    } catch (...) {
        // The error that stopped the call is the one the caller sees.
    }
}
