#pragma once
// Host forms over the retail test schema: a customer record form (numbered "CL????") and a
// warehouse-entry document form (numbered "EN????") whose grid holds article, quantity and
// net amount. The tests drive the grid through its model, as its editing does: a row goes
// into the rows, the grid's save event follows.
#include "data/SQLiteDataSource.h"
#include "forms/TBaseFrm.h"
#include "grid/TBaseFrmDoc.h"
#include "tests/support/TestCompanyDatabase.h"

#include <memory>
#include <string>

class QPlainTextEdit;
class TEdit;
class TEditBrowse;

// The test database as the open company: retail schema, document headers, customers, log
// and change register.
class HostDatabase : public TestCompanyDatabase
{
public:
    // create: make the tables (false: open a database made before).
    explicit HostDatabase(const std::string &file, bool create = true);

private:
    void makeTables();
};

class CustomerForm : public TBaseFrm
{
public:
    static std::shared_ptr<TBaseFrmOwner> makeOwner();
    explicit CustomerForm(QWidget *parent = nullptr);

    TEdit *oCodigo = nullptr;
    TEdit *oNombre = nullptr;
    TEdit *oTelefono = nullptr;

    void Nuevo(const List &args) override;
    void Load(const List &args) override;
    void Save() override;
    void Validar() override;
};

class EntryForm : public TBaseFrmDoc
{
public:
    static constexpr const char *className = "TEntradaAlmacen";
    static std::shared_ptr<TBaseFrmOwner> makeOwner();
    explicit EntryForm(QWidget *parent = nullptr);

    TEdit *oNumero = nullptr;
    TEdit *oTienda = nullptr;
    QPlainTextEdit *oNotas = nullptr;
    TEditBrowse *oGrid = nullptr;
    Date dFecha;

    void Nuevo(const List &args) override;
    void Load(const List &args) override;
    void LoadLines(int g) override;
    void SaveCab() override;
    bool SaveLine(int g, const List &row, double number) override;
    void Validar() override;
    std::string number() const;

    // Test steps on the grid's rows, as its editing stores them.
    void appendLine(const std::string &article, double quantity, double net);
    // Inserts before the 1-based row.
    void insertLine(size_t before, const std::string &article, double quantity, double net);
    void changeLine(size_t row, double quantity, double net);
    void deleteLine(size_t row);
    // Each row's current and stored number.
    std::string numbers() const;
};
