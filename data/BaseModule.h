#pragma once
// The shared library's own module, always the first of all modules: the tables every
// company database has (configuration record, VAT rates, users and permissions, the
// data-change register, synchronisation marks, saved queries, notes, follow-ups,
// templates, tasks, notices, labels), the document store's table, the library's
// permission list and the data fixes for old databases.
#include "data/Module.h"

class XQZBaseModule : public TModule
{
public:
    XQZBaseModule();

    TableList Tablas() override;
    TableList TablasSGD() override;
    PermissionList Permisos() override;
    void PreInitDB(TDataSource &source, int storedVersion) override;
    void InitDB(TDataSource &source, int storedVersion) override;
};

// The slot through which a program could change the base module; the registry makes one.
class TQZBaseModule : public XQZBaseModule
{
};
