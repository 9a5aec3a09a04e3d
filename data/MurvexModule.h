#pragma once
// The scanner's own module and the main module of the program: the registered name,
// the company database's name and password, the scanner's columns of Config, its
// catalogue and document tables, and the library tables a scanner database does not keep.
#include "data/Module.h"

#include <functional>
#include <string>

class TMurvexModule : public TModule
{
public:
    static constexpr const char *registeredName = "Murvex";
    static constexpr const char *databaseName = "Murvex";
    static constexpr int schemaVersion = 8;

    TMurvexModule();

    TableList Tablas() override;
    void InitDB(TDataSource &source, int storedVersion) override;

    // The company database password comes from the installation's key file; a source
    // set here replaces it (tests use their own).
    static void setPasswordSource(std::function<std::string()> source);

protected:
    std::string password() const override;
};

// Registers the scanner module; the program's first call in main().
void MURVEXINIT();
