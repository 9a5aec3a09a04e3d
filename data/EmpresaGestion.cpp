// Company management of the desktop shell: the list of company files, and deleting,
// compacting and renaming a company.
//
// Each operation asks the program's dialog which company (by name, EmpresaNames), then
// works on the company's files. Besides its database a company has the files that SQLite
// and our file layer keep beside it (journal, write-ahead log, an interrupted re-key's
// copy): they would be applied to any later file of the same name, so they go and move
// with the database.
#include "data/Empresas.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"
#include "data/SQLiteDataSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool fileExists(const std::string &file)
{
    return QFileInfo::exists(toQt(file));
}

QByteArray nativeName(const std::string &file)
{
    return QFile::encodeName(toQt(file));
}

std::vector<std::string> companionsOf(const std::string &database)
{
    std::vector<std::string> files;
    for (const char *suffix : EmpresaWords::companionSuffixes)
        files.push_back(database + suffix);
    return files;
}

bool removeFile(const std::string &file)
{
    return ::unlink(nativeName(file).constData()) == 0 || errno == ENOENT;
}

// Renames without ever replacing a file that has the new name.
bool renameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, nativeName(from).constData(), AT_FDCWD, nativeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name, then the first one goes.
    return ::link(nativeName(from).constData(), nativeName(to).constData()) == 0 &&
           ::unlink(nativeName(from).constData()) == 0;
}

void syncFolderOf(const std::string &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(toQt(file)).absolutePath());
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A connection that is the only one on a company file and holds SQLite's exclusive lock,
// so that no other program reads or writes the file while it is deleted or renamed.
// Leaving the write-ahead log is what proves it alone: SQLite refuses that while any other
// connection has the file open. The file then is one file without log or journal (the
// next connection returns to the log). A file that is not a readable database cannot be
// in use through SQLite: it counts as free.
class ExclusiveHold
{
public:
    explicit ExclusiveHold(const std::string &file) : m_source(std::make_shared<TSQLiteDataSource>(file))
    {
        if (auto main = MAINMODULE())
            main->SetPassword(m_source.get());
        protectedBlock(
            [&] {
                if (!m_source->Connect())
                    return;
                const Value mode = m_source->QueryValue("PRAGMA journal_mode=DELETE");
                if (LOWER(mode.text()) != "delete") {
                    m_inUse = true;
                    return;
                }
                m_held = m_source->Execute("BEGIN EXCLUSIVE");
            },
            [&](const ErrorObject &error) {
                const int code = error.subcode & 0xFF;
                m_inUse = code == SQLITE_BUSY || code == SQLITE_LOCKED;
            });
    }
    ~ExclusiveHold() { release(); }
    ExclusiveHold(const ExclusiveHold &) = delete;
    ExclusiveHold &operator=(const ExclusiveHold &) = delete;

    bool inUse() const { return m_inUse; }
    void release()
    {
        if (m_held)
            silentBlock([&] { m_source->Execute("ROLLBACK"); });
        m_held = false;
        silentBlock([&] { m_source->Disconnect(); });
    }

private:
    std::shared_ptr<TSQLiteDataSource> m_source;
    bool m_held = false;
    bool m_inUse = false;
};

// The company name stored in a company file, or "" when it cannot be read.
std::string companyNameOf(const std::string &file)
{
    auto tryRead = [&](bool withPassword) {
        std::string name;
        auto source = std::make_shared<TSQLiteDataSource>();
        source->cConnect = file;
        if (withPassword) {
            if (auto main = MAINMODULE())
                main->SetPassword(source.get());
        }
        silentBlock([&] {
            if (source->Connect())
                name = source->QueryValue(EmpresaWords::nameQuery, std::string()).text();
        });
        silentBlock([&] { source->Disconnect(); });
        return name;
    };
    std::string name = tryRead(false);
    return name.empty() ? tryRead(true) : name;
}

}  // namespace

List TEmpresa::GetEmpresas() const
{
    List companies;
    if (!lSQLite)
        return companies;
    const std::string base = DbName();
    const QStringList files = QDir::current().entryList({toQt(base) + "*.db"}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const std::string code = fromQt(QFileInfo(file).completeBaseName()).substr(base.size());
        if (code.size() != 2)
            continue;
        const std::string name = companyNameOf(fromQt(file));
        if (!name.empty())
            companies.push_back(Value(List{code, name}));
    }
    std::sort(companies.begin(), companies.end(),
              [](const Value &a, const Value &b) { return a.at(0).text() < b.at(0).text(); });
    return companies;
}

// --- Delete -------------------------------------------------------------------------------

bool TEmpresa::Borrar()
{
    if (auto main = MAINMODULE()) {
        const Value answer = main->BorrarEmpresa();
        if (!answer.isNil())
            return answer.logical();
    }
    if (lMySQL || !Acceder(EmpresaWords::deletePermission, {}, true) || !FUNCEXISTS(EmpresaNames::deleteCompanyDialog))
        return false;
    const Value chosen = FUNCEXECUTE(EmpresaNames::deleteCompanyDialog, {Value(GetEmpresas()), cCodigo});
    const std::optional<std::string> code = chosen.isNil() ? std::nullopt : companyCode(chosen);
    if (!code)
        return false;
    if (lOpen && *code == cCodigo) {
        companyAlert(EmpresaWords::deleteOpenCompany);
        return false;
    }
    const std::string name = companyNameOf(FileName(*code));
    const std::string company = name.empty() ? *code : *code + " - " + name;
    if (companyAskNoYes(EmpresaWords::withValues(EmpresaWords::deleteQuestion1, {company})) &&
        companyAskNoYes(EmpresaWords::deleteQuestion2))
        DeleteCompanyFiles(*code);
    // The menu that offers the deletion expects false whatever happened.
    return false;
}

bool TEmpresa::DeleteCompanyFiles(const std::string &code)
{
    if (lMySQL)
        return false;
    if (lOpen && code == cCodigo) {
        companyAlert(EmpresaWords::deleteOpenCompany);
        return false;
    }
    const std::string database = FileName(code);
    if (!fileExists(database))
        return false;
    std::vector<std::string> databases{database};
    if (lSGD && fileExists(FileSGD(code)))
        databases.push_back(FileSGD(code));

    std::vector<std::unique_ptr<ExclusiveHold>> holds;
    for (const std::string &file : databases) {
        holds.push_back(std::make_unique<ExclusiveHold>(file));
        if (holds.back()->inUse()) {
            companyAlert(EmpresaWords::withValues(EmpresaWords::companyInUse, {code}));
            return false;
        }
    }
    // The companions first: a crash in between leaves a database without them, never
    // companions that a new company of this code would take for its own.
    for (const std::string &file : databases) {
        for (const std::string &companion : companionsOf(file)) {
            if (!removeFile(companion)) {
                companyAlert(EmpresaWords::withValues(EmpresaWords::cannotDelete, {companion}));
                return false;
            }
        }
        if (!removeFile(file)) {
            companyAlert(EmpresaWords::withValues(EmpresaWords::cannotDelete, {file}));
            return false;
        }
    }
    holds.clear();
    syncFolderOf(database);
    SaveLog(Value(EmpresaWords::withValues(EmpresaWords::deletedLog, {code})));
    return true;
}

// --- Compact ------------------------------------------------------------------------------

bool TEmpresa::Compactar()
{
    if (lMySQL)
        return false;
    if (auto main = MAINMODULE()) {
        const Value answer = main->CompactarEmpresa();
        if (!answer.isNil())
            return answer.logical();
    }
    if (!Acceder(EmpresaWords::compactPermission, {}, true) || !FUNCEXISTS(EmpresaNames::compactCompanyDialog))
        return false;
    const Value chosen = FUNCEXECUTE(EmpresaNames::compactCompanyDialog, {Value(GetEmpresas()), cCodigo});
    const std::optional<std::string> code = chosen.isNil() ? std::nullopt : companyCode(chosen);
    return code && CompactCompany(*code);
}

// SQLite's VACUUM rewrites the file without its free pages, through the file layer and
// under the company's key, with its log as for any other change, so a crash leaves the
// file as before or compacted. Its working copy stays in memory: SQLite's temporary files
// are never under the key. While other programs read the file the checkpoint cannot end,
// and the file shrinks at a later one.
// The open company is closed first and opened again afterwards (keeping its user): VACUUM
// may renumber rows, and the program's open datasets point at rows by number.
bool TEmpresa::CompactCompany(const std::string &code)
{
    if (lMySQL)
        return false;
    const std::string file = FileName(code);
    if (!fileExists(file)) {
        companyAlert(EmpresaWords::withValues(EmpresaWords::cannotCompact, {code}));
        return false;
    }
    const bool wasOpen = lOpen && code == cCodigo;
    if (wasOpen && !Close())
        return false;
    auto source = std::make_shared<TSQLiteDataSource>(file);
    if (auto main = MAINMODULE())
        main->SetPassword(source.get());
    const qint64 before = QFileInfo(toQt(file)).size();
    const bool compacted = protectedBlock([&] {
        if (!source->Connect())
            throw ErrorObject("EMPRESA", 0, EmpresaWords::withValues(EmpresaWords::cannotCompact, {code}), "VACUUM");
        source->Execute("PRAGMA temp_store=MEMORY");
        source->Execute("VACUUM");
        // The compacted pages go through the log; the checkpoint puts them in the file.
        source->QueryArray("PRAGMA wal_checkpoint(TRUNCATE)");
    });
    silentBlock([&] { source->Disconnect(); });
    const qint64 after = QFileInfo(toQt(file)).size();
    const bool reopened = !wasOpen || Open(true, true);
    if (!compacted) {
        companyAlert(EmpresaWords::withValues(EmpresaWords::cannotCompact, {code}));
        return false;
    }
    SaveLog(Value(EmpresaWords::withValues(EmpresaWords::compactedLog, {std::to_string(before / 1024), std::to_string(after / 1024)})));
    return reopened;
}

// --- Change of code -----------------------------------------------------------------------

bool TEmpresa::Cambiar()
{
    if (lMySQL)
        return false;
    auto main = MAINMODULE();
    if (main) {
        const Value answer = main->CambiarEmpresa();
        if (!answer.isNil())
            return answer.logical();
    }
    if (!Acceder(EmpresaWords::changeCodePermission, {}, true) || !FUNCEXISTS(EmpresaNames::changeCodeDialog))
        return false;
    // One company has one fixed file name: under another it would no longer be found.
    if (!main || !main->lMultiEmpresa) {
        companyAlert(EmpresaWords::singleCompanyCode);
        return false;
    }
    const Value chosen = FUNCEXECUTE(EmpresaNames::changeCodeDialog, {Value(GetEmpresas()), cCodigo});
    const std::optional<std::string> code = chosen.isNil() ? std::nullopt : companyCode(chosen);
    return code && ChangeCode(*code);
}

bool TEmpresa::ChangeCode(const std::string &newCode)
{
    auto main = MAINMODULE();
    if (lMySQL || newCode.empty() || newCode == cCodigo)
        return false;
    if (!main || !main->lMultiEmpresa) {
        companyAlert(EmpresaWords::singleCompanyCode);
        return false;
    }
    const std::string oldCode = cCodigo;
    const std::string oldFile = FileName(oldCode), newFile = FileName(newCode);
    if (!fileExists(oldFile)) {
        companyAlert(EmpresaWords::cannotChangeCode);
        return false;
    }
    if (fileExists(newFile) || (lSGD && fileExists(FileSGD(newCode)))) {
        companyAlert(EmpresaWords::withValues(EmpresaWords::codeInUse, {newCode}));
        return false;
    }

    SaveLog(Value(EmpresaWords::withValues(EmpresaWords::changedCodeLog, {oldCode, newCode})));
    const bool wasOpen = lOpen;
    if (!Close())
        return false;

    std::vector<std::pair<std::string, std::string>> moves{{oldFile, newFile}};
    if (lSGD && fileExists(FileSGD(oldCode)))
        moves.emplace_back(FileSGD(oldCode), FileSGD(newCode));
    bool renamed = false;
    bool inUse = false;
    {
        std::vector<std::unique_ptr<ExclusiveHold>> holds;
        for (const auto &move : moves) {
            holds.push_back(std::make_unique<ExclusiveHold>(move.first));
            inUse = inUse || holds.back()->inUse();
        }
        if (!inUse) {
            renamed = true;
            for (const auto &[from, to] : moves) {
                // Leftovers under the new name belong to no database; they would be taken
                // for the renamed file's own.
                for (const std::string &stale : companionsOf(to))
                    renamed = renamed && removeFile(stale);
                renamed = renamed && renameNoReplace(from, to);
                const std::vector<std::string> fromCompanions = companionsOf(from), toCompanions = companionsOf(to);
                for (size_t i = 0; renamed && i < fromCompanions.size(); ++i) {
                    if (fileExists(fromCompanions[i]))
                        renamed = renameNoReplace(fromCompanions[i], toCompanions[i]);
                }
                if (!renamed)
                    break;
            }
            syncFolderOf(newFile);
        }
    }
    // The database under the new name is the company, whatever happened to its companions.
    if (fileExists(newFile))
        return Abrir(newCode);
    if (wasOpen)
        Open();
    companyAlert(inUse ? EmpresaWords::withValues(EmpresaWords::companyInUse, {oldCode}) : std::string(EmpresaWords::cannotChangeCode));
    return false;
}
