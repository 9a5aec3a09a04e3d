#pragma once
// What a record or document form needs of the module that owns the table it edits: the
// permission and log name, the table, its key fields, the rows it limits itself to, the
// configuration column of its numbering template, the change register, and the steps
// that belong to the module (reload its list, publish a change, delete a line).
#include "common/Value.h"

#include <string>
#include <vector>

class TSQLQuery;

// The names of a comma-separated field list, blanks trimmed, empty names dropped.
std::vector<std::string> splitKeyFields(const std::string &fields);

class TBaseFrmOwner : public Object
{
public:
    std::string cName;            // permission key and log name
    std::string cTable;           // the table edited
    std::string cField;           // key fields, comma-separated
    std::string cFilter;          // SQL condition of this module's rows (may be empty)
    std::string cDocNum;          // configuration column of the numbering template (may be empty)
    bool lRegistrarCambios = false;
    std::string cRegistroDatos;   // the change register's name for the table

    // The key values of the dataset's current row (the key fields, in order).
    virtual List KeyValues(TSQLQuery &table);
    // Reads the module's rows again.
    virtual void Recargar() {}
    // Publishes a change ("New", "Update" or "Delete") of the record of the keys.
    virtual void SaveDatosOnline(const std::string &operation, int kind, const List &keys)
    {
        (void)operation, (void)kind, (void)keys;
    }
    // Deletes the current line record of a line table.
    virtual bool DeleteLine(TSQLQuery &lineTable, bool);
};
