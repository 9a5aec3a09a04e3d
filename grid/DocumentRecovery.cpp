/*
 * Forms register a maker under their class name, stored in upper case. At start-up TEMPRESTORE
 * walks the recovery stores left by other instances. For each readable store that holds documents
 * and whose restore the user accepts, it either adopts the store or copies its first document into
 * this instance's store, and then calls TEMPRESTOREDOC. TEMPRESTOREDOC reads that document's class
 * and keys, logs them and hands the keys to the registered maker.
 */
#include "grid/DocumentRecovery.h"

#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/Empresas.h"
#include "data/RecoveryFile.h"
#include "data/SQLiteDataSource.h"
#include "forms/DesktopMessages.h"

#include <map>

namespace {

std::map<std::string, RestorableFormMaker> &restorableForms()
{
    // A function-local static is built on first use, so registrations made during other static
    // initialisation still find the map ready.
    static std::map<std::string, RestorableFormMaker> forms;
    return forms;
}

std::string columnList(const char *prefix, int count)
{
    // columnList("C", 3) gives "C1,C2,C3"; a count of 0 gives an empty text.
    std::string columns;
    for (int i = 1; i <= count; ++i)
        columns += std::string(columns.empty() ? "" : ",") + prefix + std::to_string(i);
    return columns;
}

// Copies document id of the orphan into this instance's store; the new id.
double importDocument(const std::string &orphanPath, double id)
{
    auto db = openRecoveryStore(DB_TEMP());
    // The orphan is attached under its own schema name, so one statement can read it and write
    // this store. Its path is passed as a bound parameter.
    db->Execute("ATTACH DATABASE ? AS huerfano", {orphanPath});
    double newId = 0;
    try {
        db->BeginTrans();
        // Id is left out of the copied columns, so the store assigns the document a new Id.
        const std::string documentColumns =
            "Clase," + columnList("Clave", RecoveryWords::keyColumns) + ",Campos,Borrados,Borrados2,Borrados3";
        db->Execute(std::string("INSERT INTO ") + RecoveryWords::documentsTable + "(" + documentColumns + ") SELECT " +
                        documentColumns + " FROM huerfano." + RecoveryWords::documentsTable + " WHERE Id=?",
                    {id});
        // The new Id is read at once, before the line inserts, and it becomes their Doc value.
        newId = double(db->LastInsertRowId());
        const std::string values = columnList("C", RecoveryWords::valueColumns);
        // The document's lines are copied from the base line table and from its "2" and "3"
        // variants, each under the new Id.
        for (const char *suffix : {"", "2", "3"}) {
            const std::string table = std::string(RecoveryWords::linesTable) + suffix;
            db->Execute("INSERT INTO " + table + "(Doc,Fila," + values + ") SELECT ?,Fila," + values +
                            " FROM huerfano." + table + " WHERE Doc=?",
                        {newId, id});
        }
        db->CommitTrans();
    } catch (...) {
        // Errors from the rollback are swallowed, so the copy's own exception is the one rethrown,
        // after the orphan is detached.
        silentBlock([&] { db->RollBackTrans(); });
        db->Execute("DETACH DATABASE huerfano");
        throw;
    }
    db->Execute("DETACH DATABASE huerfano");
    db->Disconnect();
    return newId;
}

}  // namespace

void registerRestorableForm(const std::string &className, RestorableFormMaker maker)
{
    // Upper-casing makes class names match regardless of case. Registering a name again replaces
    // its maker.
    restorableForms()[UPPER(className)] = std::move(maker);
}

void unregisterRestorableForm(const std::string &className)
{
    restorableForms().erase(UPPER(className));
}

int TEMPRESTORE()
{
    int restored = 0;
    for (RecoveryFile::Orphan &orphan : recoveryFile().findOrphans()) {
        Rows documents;
        // A store that fails to open or query has its lock released and its file left in place, so
        // it can be tried again later.
        const bool readable = silentBlock([&] {
            auto db = openRecoveryStore(orphan.path);
            documents = db->QueryArray(std::string("SELECT Id FROM ") + RecoveryWords::documentsTable + " ORDER BY Id");
            db->Disconnect();
        });
        if (!readable) {
            // A store this installation cannot read stays as it is.
            orphan.lock->release();
            continue;
        }
        const char *question = documents.size() == 1 ? RecoveryQuestions::oneDocument : RecoveryQuestions::severalDocuments;
        // A store without documents, or one whose restore the user declines, is erased.
        if (documents.empty() || !MSGYESNO(question)) {
            RecoveryFile::eraseOrphan(orphan);
            continue;
        }
        // Only the document with the lowest Id is restored and counted.
        const double first = documents.front()[0].number();
        double id = first;
        // Without a temp store of its own, this instance adopts the orphan file whole and the Id
        // stays as it is.
        if (DB_TEMP().empty()) {
            recoveryFile().adopt(std::move(orphan));
        } else {
            const bool copied = silentBlock([&] { id = importDocument(orphan.path, first); });
            // If the copy fails, the orphan is kept and unlocked, and its document is not
            // restored.
            if (!copied) {
                orphan.lock->release();
                continue;
            }
            RecoveryFile::eraseOrphan(orphan);
        }
        // Only documents that TEMPRESTOREDOC actually hands to a form are counted.
        if (TEMPRESTOREDOC(id))
            ++restored;
    }
    return restored;
}

bool TEMPRESTOREDOC(double nDoc)
{
    // Each failure returns false without a message: no temp store, an unreadable store, no row
    // with that Id, or a class with no registered maker.
    if (DB_TEMP().empty())
        return false;
    Row document;
    const bool read = silentBlock([&] {
        auto db = openRecoveryStore(DB_TEMP());
        document = db->QueryRow("SELECT Clase," + columnList("Clave", RecoveryWords::keyColumns) + " FROM " +
                                    RecoveryWords::documentsTable + " WHERE Id=?",
                                {nDoc});
        db->Disconnect();
    });
    if (!read || document.empty())
        return false;
    const std::string className = document[0].text();
    const auto maker = restorableForms().find(UPPER(className));
    if (maker == restorableForms().end())
        return false;
    List keys;
    std::string logText = className;
    // Empty keys are skipped, so a form gets only the filled keys, in column order. The log text
    // reads like class/key1/key2.
    for (size_t k = 1; k < document.size(); ++k) {
        const std::string key = document[k].text();
        if (!key.empty()) {
            keys.push_back(key);
            logText += "/" + key;
        }
    }
    // The restore is logged only when an OEMPRESA object exists.
    if (OEMPRESA)
        OEMPRESA->SaveLog("Rec", RecoveryQuestions::restoredLog, Value(logText));
    // The maker is called last, after the log entry, and true is returned without regard to what
    // the maker does.
    maker->second(keys, nDoc);
    return true;
}
