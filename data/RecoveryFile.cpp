/*
 * Manages one crash-recovery store per program and company in a folder. claimNew takes the first
 * free name under an exclusive lock file, and the lock is held while the path is kept. findOrphans
 * locks stores no running instance holds, adopt takes one over, and erase deletes the store, its
 * journal and the lock. One static instance serves DB_TEMP and TEMPDELETE. openRecoveryStore opens
 * a store and creates its tables when it has none.
 */
#include "data/RecoveryFile.h"

#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "common/PrivateFolder.h"
#include "common/ProgramName.h"
#include "data/Empresas.h"
#include "data/SQLiteDataSource.h"

#include <QDir>

#include <cstdio>

namespace {

// One statement string holds four CREATE TABLEs: the documents table with keyColumns Clave
// columns, and line tables suffixed "", "2" and "3". Each line table has valueColumns C columns
// and the key (Doc, Fila).
std::string tableDefinitions()
{
    std::string sql = std::string("CREATE TABLE ") + RecoveryWords::documentsTable +
                      "(Id INTEGER PRIMARY KEY AUTOINCREMENT, Clase VARCHAR(20) NOT NULL DEFAULT ''";
    for (int k = 1; k <= RecoveryWords::keyColumns; ++k)
        sql += ", Clave" + std::to_string(k) + " VARCHAR(20) NOT NULL DEFAULT ''";
    sql += ", Campos TEXT NOT NULL DEFAULT '', Borrados TEXT NOT NULL DEFAULT '', Borrados2 TEXT NOT NULL DEFAULT '',"
           " Borrados3 TEXT NOT NULL DEFAULT '');";
    for (const char *suffix : {"", "2", "3"}) {
        sql += std::string("CREATE TABLE ") + RecoveryWords::linesTable + suffix +
               "(Doc INTEGER NOT NULL, Fila INTEGER NOT NULL";
        for (int c = 1; c <= RecoveryWords::valueColumns; ++c)
            sql += ", C" + std::to_string(c) + " TEXT";
        sql += ", PRIMARY KEY(Doc, Fila));";
    }
    return sql;
}

bool exists(const std::string &path)
{
    return QFile::exists(QString::fromLocal8Bit(path.c_str()));
}

}  // namespace

RecoveryFile::RecoveryFile(std::string folder, std::string baseName)
    : m_folder(std::move(folder)), m_baseName(std::move(baseName))
{
}

std::string RecoveryFile::folder() const
{
    return m_folder.empty() ? privateTempFolder() : m_folder;
}

std::string RecoveryFile::baseName() const
{
    if (!m_baseName.empty())
        return m_baseName;
    // The default base name is SELFNAME's result followed by the company code, or SELFNAME's
    // result alone when OEMPRESA is unset.
    return SELFNAME() + (OEMPRESA ? OEMPRESA->cCodigo : std::string());
}

std::string RecoveryFile::lockPathOf(const std::string &storePath)
{
    // Without a dot, rfind gives npos, and the whole path is kept before the lock extension is
    // added.
    const size_t dot = storePath.rfind('.');
    return storePath.substr(0, dot) + RecoveryWords::lockExtension;
}

std::string RecoveryFile::claimNew()
{
    if (!m_path.empty())
        return m_path;
    const std::string dir = folder();
    if (dir.empty())
        return {};
    // Stems are tried as base, base1 and so on up to base999. An empty result means none was free.
    for (int counter = 0; counter < 1000; ++counter) {
        const std::string stem = dir + "/" + baseName() + (counter ? std::to_string(counter) : std::string());
        const std::string store = stem + RecoveryWords::extension;
        // A store that exists belongs to a running instance or waits to be offered at the next start.
        if (exists(store))
            continue;
        auto lock = std::make_unique<FileLock>();
        if (!lock->lockExclusive(stem + RecoveryWords::lockExtension, true))
            continue;
        // Another instance may have created the store between the first check and taking the lock.
        // A store found now means this counter is given up and its lock released.
        if (exists(store)) {
            lock->release();
            continue;
        }
        m_lock = std::move(lock);
        m_path = store;
        return m_path;
    }
    return {};
}

std::vector<RecoveryFile::Orphan> RecoveryFile::findOrphans() const
{
    std::vector<Orphan> found;
    const std::string dir = folder();
    if (dir.empty())
        return found;
    const QString prefix = QString::fromLocal8Bit(baseName().c_str());
    const QStringList names = QDir(QString::fromLocal8Bit(dir.c_str()))
                                  .entryList({prefix + "*" + RecoveryWords::extension}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // Only our counters: the base name followed by digits.
        const QString counter = name.mid(prefix.size(), name.size() - prefix.size() - int(strlen(RecoveryWords::extension)));
        bool digits = true;
        for (QChar ch : counter)
            digits = digits && ch.isDigit();
        if (!digits)
            continue;
        const std::string store = dir + "/" + name.toLocal8Bit().toStdString();
        if (store == m_path)
            continue;
        auto lock = std::make_unique<FileLock>();
        // The lock succeeds only for stores whose lock no other holder keeps. Each orphan carries
        // its lock so it stays claimed until adopted or erased.
        if (!lock->lockExclusive(lockPathOf(store), true))
            continue;
        found.push_back({store, std::move(lock)});
    }
    return found;
}

void RecoveryFile::adopt(Orphan orphan)
{
    // Any store held now is deleted before the orphan's path and lock are taken.
    erase();
    m_path = orphan.path;
    m_lock = std::move(orphan.lock);
}

void RecoveryFile::eraseOrphan(Orphan &orphan)
{
    std::remove(orphan.path.c_str());
    std::remove((orphan.path + "-journal").c_str());
    if (orphan.lock)
        orphan.lock->release(true);
}

void RecoveryFile::erase()
{
    if (m_path.empty())
        return;
    std::remove(m_path.c_str());
    std::remove((m_path + "-journal").c_str());
    if (m_lock)
        m_lock->release(true);
    m_lock.reset();
    // With the path cleared, a later claimNew picks a fresh store.
    m_path.clear();
}

RecoveryFile &recoveryFile()
{
    static RecoveryFile file;
    return file;
}

std::string DB_TEMP()
{
    return recoveryFile().path();
}

// An existing path is returned as is. find=false claims a new store. find=true adopts the first
// orphan in name order, or returns empty when there is none.
std::string DB_TEMP(bool find)
{
    RecoveryFile &file = recoveryFile();
    if (!file.path().empty())
        return file.path();
    if (!find)
        return file.claimNew();
    auto orphans = file.findOrphans();
    if (orphans.empty())
        return {};
    file.adopt(std::move(orphans.front()));
    return file.path();
}

void TEMPDELETE()
{
    recoveryFile().erase();
}

static FunctionRegistration registerTempDelete(EmpresaNames::deleteRecoveryStore, [](const Arguments &) {
    TEMPDELETE();
    return Value();
});

std::shared_ptr<TSQLiteDataSource> openRecoveryStore(const std::string &path)
{
    auto db = std::make_shared<TSQLiteDataSource>(path, installationKey(InstallationKeys::RecoveryPassword));
    db->lAllowProcessMessages = false;
    db->lAbortOnErrors = true;
    if (!db->Connect())
        throw ErrorObject("SQLITE", 0, "No se puede abrir el archivo de recuperación de documentos."_ansi, "openRecoveryStore");
    // Every change reaches the disk before the call returns: the store is for crashes.
    db->Execute("PRAGMA synchronous=FULL");
    // Tables are made only in a file that has none, so an existing store keeps its rows.
    if (db->GetTables().empty())
        db->Execute(tableDefinitions());
    return db;
}
