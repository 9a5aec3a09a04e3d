#pragma once
// A retail test database that is the open company database while a test uses it, with the
// steps a document save takes on its lines: write the line and apply it, take a line out
// before rewriting or deleting it.
#include "LineSpec.h"
#include "StockSnapshot.h"

#include "tests/support/TestCompanyDatabase.h"

#include <string>

class RetailDatabase : public TestCompanyDatabase
{
public:
    explicit RetailDatabase(const std::string &file);

    // Empties every table but the configuration.
    void clear();

    void addArticle(const std::string &code, double cost = 0, bool keepsStock = true);
    void addVariation(const std::string &article, const std::string &variation);
    void addShop(const std::string &code);
    void setOwnShop(const std::string &shop);

    void insert(const LineSpec &line);
    // ACTUSTOCK with the line's values.
    void apply(const std::string &sign, const LineSpec &line);
    void add(const LineSpec &line);
    void remove(const LineSpec &line);
    // The stored line takes the new values (same type, number and line number).
    void change(const LineSpec &before, const LineSpec &after);

    StockSnapshot snapshot() { return StockSnapshot::of(*m_db); }
};
