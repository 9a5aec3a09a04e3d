#pragma once
// The scanner's own module and the main module of the program: the registered name,
// the company database's name and password, the scanner's columns of Config, its
// catalogue and document tables, and the library tables a scanner database does not keep.
#include "data/Module.h"

#include <cstdint>
#include <functional>
#include <string>

class TMurvexModule : public TModule
{
public:
    static constexpr const char *registeredName = "Murvex";
    static constexpr const char *databaseName = "Murvex";
    static constexpr int schemaVersion = 9;

    TMurvexModule();

    TableList Tablas() override;
    void InitDB(TDataSource &source, int storedVersion) override;

    // A database made or rebuilt here numbers its documents from its own records alone; the
    // server may already hold those numbers for this user and scanner. The first successful
    // connection afterwards compares (numberingCheckPending) and raises the numbering above
    // the server's highest (raiseDocumentNumbering), then clears the mark.
    static bool numberingCheckPending(TDataSource &source);
    // Pending documents numbered since the rebuild and at or below `above` were never sent
    // from here (sending connects, and the first connection runs this first): they move above
    // every number, with their lines, in one transaction; documents kept through a rebuild
    // stay. New documents follow them. Raises what it cannot do.
    static void raiseDocumentNumbering(TDataSource &source, double above);
    // The number a document carries after the last raiseDocumentNumbering: a form holding
    // one follows it after each connection.
    static int64_t currentDocumentNumber(int64_t number);

    // The company database password comes from the installation's key file; a source
    // set here replaces it (tests use their own).
    static void setPasswordSource(std::function<std::string()> source);

protected:
    std::string password() const override;
};

// Registers the scanner module; the program's first call in main().
void MURVEXINIT();
