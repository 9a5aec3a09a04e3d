#pragma once
// The next key of a numbering template: the template's first run of "?" filled with the
// highest number stored under the template in the table, plus one, zero-padded.
//
//   NEXTVALUE("Clientes", "Codigo", "AB????", "")   // "AB0008" over AB0007 and AB00A1
//
// The answer still holds its "?" when the run is full (AB9999) or the template has none.
// Table, field and filter are the caller's SQL; the template's literal parts travel as
// parameters.
#include <string>

class TDataSource;

std::string NEXTVALUE(const std::string &table, const std::string &field, const std::string &numberTemplate,
                      const std::string &filter = {});
// The same on a given data source instead of the company's.
std::string nextValueIn(TDataSource &db, const std::string &table, const std::string &field,
                        const std::string &numberTemplate, const std::string &filter = {});

// Whether an error's description says that a key was already taken.
bool isDuplicateKeyError(const std::string &description);
