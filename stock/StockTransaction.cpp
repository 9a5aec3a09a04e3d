#include "stock/StockTransaction.h"

#include "data/DataSource.h"

namespace {
constexpr const char *savepoint = "stock_engine";
}

StockTransaction::StockTransaction(TDataSource &db) : m_db(db), m_abortOnErrors(db.lAbortOnErrors)
{
    m_db.lAbortOnErrors = true;
    try {
        m_db.Execute(std::string("SAVEPOINT ") + savepoint);
    } catch (...) {
        m_db.lAbortOnErrors = m_abortOnErrors;
        throw;
    }
    m_open = true;
}

StockTransaction::~StockTransaction()
{
    if (m_open) {
        try {
            m_db.Execute(std::string("ROLLBACK TO ") + savepoint);
            m_db.Execute(std::string("RELEASE ") + savepoint);
        } catch (...) {
            // The error that stopped the call is the one the caller sees.
        }
    }
    m_db.lAbortOnErrors = m_abortOnErrors;
}

void StockTransaction::commit()
{
    m_db.Execute(std::string("RELEASE ") + savepoint);
    m_open = false;
}
