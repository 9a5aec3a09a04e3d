#pragma once
// A test SQLite database that is the open company (ODB and OEMPRESA's data source) from its
// making, or from use(), until it is destroyed.
#include "data/Empresas.h"
#include "data/SQLiteDataSource.h"

#include <memory>
#include <stdexcept>
#include <string>

class TestCompanyDatabase
{
public:
    explicit TestCompanyDatabase(const std::string &file)
        : m_db(std::make_shared<TSQLiteDataSource>(file)), m_company(std::make_shared<TEmpresa>())
    {
        if (!m_db->Connect())
            throw std::runtime_error("cannot open " + file);
        // A test database need not survive a crash of the machine.
        m_db->Execute("PRAGMA synchronous=OFF");
        m_company->oDb = m_db;
        use();
    }

    ~TestCompanyDatabase()
    {
        if (ODB == m_db)
            ODB.reset();
        if (OEMPRESA == m_company)
            OEMPRESA.reset();
        m_company->oDb.reset();
        m_db->Disconnect();
    }

    TestCompanyDatabase(const TestCompanyDatabase &) = delete;
    TestCompanyDatabase &operator=(const TestCompanyDatabase &) = delete;

    // Makes it the company database again.
    void use()
    {
        ODB = m_db;
        OEMPRESA = m_company;
    }

    TSQLiteDataSource &db() { return *m_db; }
    std::shared_ptr<TSQLiteDataSource> source() { return m_db; }

protected:
    std::shared_ptr<TSQLiteDataSource> m_db;

private:
    std::shared_ptr<TEmpresa> m_company;
};
