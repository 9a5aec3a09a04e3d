// The company object's life: files, open, create, upgrade, repair and close.
#include "data/Empresas.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "common/IniFile.h"
#include "common/KeyFile.h"
#include "common/PathProcs.h"
#include "common/ProgramName.h"
#include "common/RotatingLog.h"
#include "common/TextProcs.h"
#include "data/DataSourceUi.h"
#include "data/DatabaseBuilder.h"
#include "data/DocumentSalvage.h"
#include "data/EmpresaWords.h"
#include "data/EncVfs.h"
#include "data/LockedSQLiteDataSource.h"
#include "data/ModuleRegistry.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "data/SalvageCopy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<TEmpresa> OEMPRESA;
std::shared_ptr<TDataSource> ODB;
std::shared_ptr<TDataSource> OSGD;
std::string CTIENDA;
Value DFCAJA;
Value NNCAJA;
Value NTURNO;

namespace {

bool isNotADatabase(const ErrorObject &error)
{
    return error.subcode == 26 || error.description == EmpresaWords::notADatabase1 ||
           error.description == EmpresaWords::notADatabase2;
}

// The engine's word for a file that another connection holds (SQLITE_BUSY, SQLITE_LOCKED).
bool isBusy(const ErrorObject &error)
{
    return (error.subcode & 0xFF) == 5 || (error.subcode & 0xFF) == 6;
}

// The engine's word for a damaged file (SQLITE_CORRUPT).
bool isDamage(const ErrorObject &error)
{
    return (error.subcode & 0xFF) == 11;
}

bool fileExists(const std::string &file)
{
    return QFileInfo::exists(toQt(file));
}

void setBusy(bool busy)
{
    if (dataSourceUi().setBusy)
        dataSourceUi().setBusy(busy);
}

void processEvents()
{
    if (dataSourceUi().processEvents)
        dataSourceUi().processEvents();
}

void updateMainWindow()
{
    if (FUNCEXISTS(EmpresaNames::updateMainWindow))
        FUNCEXECUTE(EmpresaNames::updateMainWindow);
}

// Flushes a file to the disk; false when it cannot.
bool syncFile(const std::string &file)
{
    int fd = ::open(QFile::encodeName(toQt(file)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void companyAlert(const std::string &text)
{
    if (FUNCEXISTS(EmpresaNames::alert))
        FUNCEXECUTE(EmpresaNames::alert, {text});
    else if (dataSourceUi().showMessage)
        dataSourceUi().showMessage(text);
    else
        debugLog(text);
}

bool companyAskNoYes(const std::string &question)
{
    return FUNCEXISTS(EmpresaNames::askNoYes) && FUNCEXECUTE(EmpresaNames::askNoYes, {question}).logical();
}

// The class is known by name, so that its permissions ("TEmpresa:Abrir" ...) are kept.
const FunctionRegistration registerCompanyClass("TEmpresa", [](const std::vector<Value> &) {
    return Value(std::shared_ptr<Object>(TEmpresa::New()));
});

TEmpresa::TEmpresa() = default;
TEmpresa::~TEmpresa() = default;

std::shared_ptr<TEmpresa> TEmpresa::New()
{
    auto company = std::make_shared<TEmpresa>();
    company->LoadPerfil();
    return company;
}

bool TEmpresa::isGlobalCompany() const
{
    return OEMPRESA.get() == this;
}

std::vector<std::string> &TEmpresa::cachedCompanies()
{
    static std::vector<std::string> codes;
    return codes;
}

// --- Files ----------------------------------------------------------------------------

std::string TEmpresa::DbName() const
{
    auto main = MAINMODULE();
    if (main && !main->cDatabase.empty())
        return main->cDatabase;
    return SELFNAME();
}

std::string TEmpresa::FileName(std::optional<std::string> code) const
{
    std::string name = DbName() + code.value_or(cCodigo);
    return lMySQL ? name : name + ".db";
}

std::string TEmpresa::FileSGD(std::optional<std::string> code) const
{
    return DbName() + EmpresaWords::documentStoreInfix + code.value_or(cCodigo) + ".db";
}

void TEmpresa::SetFileName(std::optional<std::string> code)
{
    cCodigo = code.value_or(cCodigo);
    cFileName = FileName(cCodigo);
    if (lSGD)
        cFileSGD = FileSGD(cCodigo);
    updateMainWindow();
}

void TEmpresa::ClearFileName()
{
    cFileName.clear();
    cFileSGD.clear();
    updateMainWindow();
}

std::shared_ptr<TDataSource> TEmpresa::CrearDataSource(bool documentStore) const
{
    // Held locked while connected, so that another instance cannot rebuild it meanwhile.
    auto source = std::make_shared<TLockedSQLiteDataSource>();
    source->cConnect = documentStore ? cFileSGD : cFileName;
    source->lWriteAheadLog = true;
    return source;
}

bool TEmpresa::CanOpen(std::optional<std::string> code)
{
    auto main = MAINMODULE();
    if (main && !main->lMultiEmpresa)
        cCodigo.clear();
    setBusy(true);
    // A rebuild cut short between its renames is finished first: its database is there.
    if (lSQLite)
        completeInterruptedRebuild(FileName(code.value_or(cCodigo)));
    bool exists = fileExists(FileName(code.value_or(cCodigo)));
    setBusy(false);
    return exists;
}

int TEmpresa::storedVersion(const std::string &module) const
{
    return storedModuleVersion(*oDb, module);
}

// --- Open -------------------------------------------------------------------------------

bool integrityCheckPassed(const Rows &rows)
{
    return rows.size() == 1 && rows[0].size() == 1 && rows[0][0].isText() && rows[0][0].text() == "ok";
}

bool TEmpresa::Abrir(std::optional<std::string> code, bool check, bool automatic)
{
    auto main = MAINMODULE();
    if (main && !main->lMultiEmpresa)
        code = "";
    if (main) {
        Value answer = main->AbrirEmpresa(code.value_or(""));
        if (!answer.isNil())
            return answer.logical();
    }
    if (!code && !Acceder(EmpresaWords::openPermission)) {
        code = cCodigo;
        if (code->empty())
            code = SELFINI().GetEntry("EMPRESAS", "Default");
    }

    bool result = false;
    if (code && CanOpen(code)) {
        SetFileName(code);
        result = Open(check, automatic);
    } else if (!automatic && Acceder(EmpresaWords::openPermission, {}, true) &&
               FUNCEXISTS(EmpresaNames::openCompanyDialog)) {
        const Value chosen = FUNCEXECUTE(EmpresaNames::openCompanyDialog, {lCanDefault});
        const std::optional<std::string> chosenCode = chosen.isNil() ? std::nullopt : companyCode(chosen);
        if (chosenCode) {
            SetFileName(*chosenCode);
            result = Open(check, automatic);
        }
    }

    lReady = result;
    updateMainWindow();
    if (result && FUNCEXISTS(EmpresaNames::loadOnlineData))
        FUNCEXECUTE(EmpresaNames::loadOnlineData);
    return result;
}

bool TEmpresa::readCompanyName(std::string &name)
{
    // A file without the configuration record (an emptied one among them) has no name; the
    // open rebuilds its tables.
    if (lSQLite && tableCount("Config") == 0) {
        name.clear();
        return true;
    }
    name = oDb->QueryValue(EmpresaWords::nameQuery, std::string()).text();
    return true;
}

int TEmpresa::tableCount(const std::string &name) const
{
    if (name.empty())
        return int(oDb->QueryValue("SELECT count(*) FROM sqlite_master WHERE type='table'", 0).number());
    return int(oDb->QueryValue("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", 0, {Value(name)})
                   .number());
}

// A plain company file gets the main module's password. The file is encrypted as a copy
// beside it that then takes its name, so a crash at any moment leaves either the plain
// file or the encrypted one, never a file half of each.
void TEmpresa::encryptPlainFile()
{
    auto main = MAINMODULE();
    if (!main || !main->SetPassword(nullptr))
        return;
    const std::string copy = cFileName + EmpresaWords::encryptingSuffix;
    oDb->Disconnect();
    // A write-ahead log still there after the last close of ours belongs to a connection
    // elsewhere; a copy of the file alone would miss what it holds.
    if (fileExists(cFileName + "-wal")) {
        oDb->Connect();
        throw ErrorObject("EMPRESA", 0, EmpresaWords::cannotEncrypt, "Encrypt", {cFileName});
    }
    QFile::remove(toQt(copy));
    if (!QFile::copy(toQt(cFileName), toQt(copy)))
        throw ErrorObject("EMPRESA", 0, EmpresaWords::cannotEncrypt, "Encrypt", {cFileName});

    bool encrypted = false;
    {
        auto source = std::make_shared<TSQLiteDataSource>(copy);
        if (source->Connect()) {
            source->QueryValue(EmpresaWords::probeQuery);
            main->Encrypt(source.get());
            source->Disconnect();
        }
        // The copy may take the file's place only when it reads under the password and no
        // longer without it.
        auto withPassword = std::make_shared<TSQLiteDataSource>(copy);
        main->SetPassword(withPassword.get());
        bool readsWithPassword = silentBlock([&] {
            if (!withPassword->Connect())
                throw ErrorObject("EMPRESA", 0, EmpresaWords::cannotEncrypt);
            withPassword->QueryValue(EmpresaWords::nameQuery);
        });
        silentBlock([&] { withPassword->Disconnect(); });
        bool plainRefused = false;
        auto plain = std::make_shared<TSQLiteDataSource>(copy);
        protectedBlock(
            [&] {
                if (plain->Connect())
                    plain->QueryValue(EmpresaWords::probeQuery);
            },
            [&](const ErrorObject &error) { plainRefused = isNotADatabase(error); });
        silentBlock([&] { plain->Disconnect(); });
        encrypted = readsWithPassword && plainRefused;
    }
    if (!encrypted || !syncFile(copy) ||
        std::rename(QFile::encodeName(toQt(copy)).constData(), QFile::encodeName(toQt(cFileName)).constData()) != 0) {
        QFile::remove(toQt(copy));
        oDb->Connect();
        throw ErrorObject("EMPRESA", 0, EmpresaWords::cannotEncrypt, "Encrypt", {cFileName});
    }
    main->SetPassword(oDb.get());
    oDb->Connect();
}

namespace {

// What the integrity check of the table (all of the file when none) finds wrong, or "".
std::string integrityProblem(TDataSource &db, const std::string &table = {})
{
    std::string problem;
    protectedBlock(
        [&] {
            if (!table.empty() && !db.File(table))
                return;
            const Rows rows = db.QueryArray(table.empty() ? std::string(EmpresaWords::integrityQuery)
                                                          : "PRAGMA integrity_check(" + table + ")");
            if (integrityCheckPassed(rows))
                return;
            for (const auto &row : rows) {
                if (!row.empty() && problem.size() < 200)
                    problem += (problem.empty() ? "" : "; ") + row[0].text();
            }
            if (problem.empty())
                problem = EmpresaWords::integrityNoAnswer;
        },
        [&](const ErrorObject &error) { problem = error.description; });
    return problem;
}

std::string documentTablesProblem(TDataSource &db)
{
    for (const char *table : EmpresaWords::documentTables) {
        std::string problem = integrityProblem(db, table);
        if (!problem.empty())
            return std::string(table) + ": " + problem;
    }
    return {};
}

}  // namespace

// Checked at every open, whether the file has a name or not: the scanner's company has none,
// and a damaged pending document must not open empty. Damage in the document tables is named
// with them; damage elsewhere (the modules' versions, the event log, an index) is said too, as
// it would otherwise surface later as an error of whatever reads it.
void TEmpresa::checkFile()
{
    std::string problem = integrityProblem(*oDb);
    if (problem.empty())
        return;
    const std::string documents = documentTablesProblem(*oDb);
    const bool inDocuments = !documents.empty();
    const RepairOutcome outcome = offerRepair(
        inDocuments ? EmpresaWords::damagedDocumentsQuestion : EmpresaWords::damagedFileQuestion,
        inDocuments ? documents : problem);
    if (outcome == RepairOutcome::Repaired) {
        problem = integrityProblem(*oDb);
        if (problem.empty())
            return;
    } else if (outcome != RepairOutcome::Declined) {
        return;  // what became of the repair has been said
    }
    const std::string remaining = documentTablesProblem(*oDb);
    companyAlert(std::string(remaining.empty() ? EmpresaWords::integrityAlert : EmpresaWords::damagedDocumentsAlert) +
                 EmpresaWords::integrityDetail + (remaining.empty() ? problem : remaining));
}

namespace {

std::string tableCountText(TDataSource &db, const char *table)
{
    double count = 0;
    silentBlock([&] {
        if (db.File(table))
            count = db.QueryValue(std::string("SELECT Count(*) FROM ") + table, 0).number();
    });
    return numberToText(count);
}

// The second name under which the build kept the backup just made ("original", "original2",
// ...: the last of them that is the backup itself); empty when there is none.
std::string keptOriginalOf(const std::string &database)
{
    struct stat backup
    {
    };
    if (::stat(QFile::encodeName(toQt(NEWFILEEXT(database, "bak"))).constData(), &backup) != 0)
        return {};
    std::string kept;
    for (int n = 1;; ++n) {
        const std::string name = NEWFILEEXT(database, n == 1 ? "original" : "original" + std::to_string(n));
        struct stat other
        {
        };
        if (::stat(QFile::encodeName(toQt(name)).constData(), &other) != 0)
            break;
        if (other.st_dev == backup.st_dev && other.st_ino == backup.st_ino)
            kept = name;
    }
    return kept;
}

std::string fileNameOnly(const std::string &file)
{
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

TEmpresa::RepairOutcome TEmpresa::repairFile(bool damaged)
{
    // The question that led here already accepted a copy of what can be read: the damaged
    // file is kept beside it.
    // The repaired file is a build of this program's schema, recorded as one before it takes
    // the file's place: no upgrade follows the repair and builds again over the damaged file's
    // backup, even after a stop right after the swap.
    // Rows found on pages no tree reaches go with their documents; lines whose document is
    // lost get it back, and the person is told.
    RepairRequest request;
    request.partialCopyAccepted = true;
    UndecidedRows undecided;
    request.placeOrphans = documentRowsPlacer(undecided);
    RebuiltHeaders rebuilt;
    request.finishCopy = [this, &rebuilt](TDataSource &copy) {
        rebuilt = rebuildLostHeaders(copy);
        initializeBuilt(copy);
    };
    bool diskFull = false;
    request.onDiskFull = [&diskFull] { diskFull = true; };
    if (!CREARTABLAS({cFileName, lSGD ? cFileSGD : std::string()}, true, false, /*autoClose=*/true,
                     /*forceCopy=*/true, request)) {
        // A full disk is no damage: the person frees space and the next start repairs.
        if (diskFull) {
            companyAlert(damaged ? EmpresaWords::diskFullAlert : EmpresaWords::soundDiskFullAlert);
            SAVELOG(Value(std::string(EmpresaWords::diskFullLog)));
            return RepairOutcome::DiskFull;
        }
        if (fileExists(cFileName) && !salvageRecognises(cFileName) && fileState() != FileState::Sound) {
            const std::string text = EmpresaWords::withValues(EmpresaWords::nothingToSalvageAlert, {fileNameOnly(cFileName)});
            companyAlert(text);
            SAVELOG(Value(text));
            return RepairOutcome::NothingToSalvage;
        }
        SAVELOG(Value(std::string(EmpresaWords::repairFailedLog)));
        return RepairOutcome::Failed;
    }
    auto repaired = CrearDataSource();
    if (auto main = MAINMODULE())
        main->SetPassword(repaired.get());
    std::string summary;
    silentBlock([&] {
        if (!repaired->Connect())
            return;
        // What was kept, in the shop's words: its documents and their lines.
        summary = EmpresaWords::withValues(damaged ? EmpresaWords::repairedSummary : EmpresaWords::soundRebuiltSummary,
                                           {tableCountText(*repaired, "Documentos"),
                                            tableCountText(*repaired, "Lineas"), tableCountText(*repaired, "Enviados"),
                                            tableCountText(*repaired, "EnviadosLineas"), NEWFILEEXT(cFileName, "bak")});
        if (const std::string kept = keptOriginalOf(cFileName); !kept.empty())
            summary += EmpresaWords::withValues(EmpresaWords::keptOriginalText, {kept});
        if (undecided.linesKeptDeleted > 0)
            summary += EmpresaWords::linesKeptDeletedText(undecided.linesKeptDeleted);
        if (undecided.linesMayHaveSwapped > 0)
            summary += EmpresaWords::linesMayHaveSwappedText(undecided.linesMayHaveSwapped);
        if (undecided.documentsKeptPending > 0)
            summary += EmpresaWords::documentsKeptPendingText(undecided.documentsKeptPending);
        if (rebuilt.pending > 0)
            summary += EmpresaWords::rebuiltHeadersText(rebuilt.pending, false);
        if (rebuilt.withoutType > 0)
            summary += EmpresaWords::typeToChooseText(rebuilt.withoutType);
        if (rebuilt.sent > 0)
            summary += EmpresaWords::rebuiltHeadersText(rebuilt.sent, true);
    });
    silentBlock([&] { repaired->Disconnect(); });
    if (!summary.empty())
        companyAlert(summary);
    SAVELOG(Value(summary.empty() ? std::string(EmpresaWords::repairedLog) : summary));
    return RepairOutcome::Repaired;
}

TEmpresa::RepairOutcome TEmpresa::offerRepair(const char *question, const std::string &problem)
{
    if (m_repairOutcome)
        return *m_repairOutcome;
    if (!companyAskNoYes(std::string(question) + EmpresaWords::integrityDetail + problem))
        return RepairOutcome::Declined;
    oDb->Disconnect();
    const RepairOutcome outcome = repairFile();
    if (!oDb->Connect())
        throw ErrorObject("EMPRESA", 0, oDb->cLastError, "Open");
    if (outcome == RepairOutcome::Failed)
        companyAlert(EmpresaWords::repairFailedAlert);
    return outcome;
}

TEmpresa::FileState TEmpresa::fileState()
{
    auto probe = CrearDataSource();
    std::optional<ErrorObject> failure;
    std::string problem;
    protectedBlock(
        [&] {
            if (auto main = MAINMODULE())
                main->SetPassword(probe.get());
            if (!probe->Connect())
                throw ErrorObject("EMPRESA", 0, probe->cLastError, "Open");
            probe->QueryValue(EmpresaWords::probeQuery);
            problem = integrityProblem(*probe);
        },
        [&](const ErrorObject &error) { failure = error; });
    silentBlock([&] { probe->Disconnect(); });
    if (!failure)
        return problem.empty() ? FileState::Sound : FileState::Damaged;
    if (isDamage(*failure) || (isNotADatabase(*failure) && salvageRecognises(cFileName)))
        return FileState::Damaged;
    return FileState::Unreadable;
}

bool TEmpresa::Open(bool check, bool automatic)
{
    // Opening while open closes first; a close that is refused ends the open.
    if (lOpen && !Close())
        return false;
    bool result = false;
    Value pleaseWait;
    auto main = MAINMODULE();
    protectedBlock([&] {
        if (main && main->lVisible && FUNCEXISTS(EmpresaNames::pleaseWait))
            pleaseWait = FUNCEXECUTE(EmpresaNames::pleaseWait, {EmpresaWords::openingText});

        oDb = CrearDataSource();
        m_keepsChangeMarks.reset();
        if (!oDb->Connect())
            return;

        std::string name;
        std::optional<ErrorObject> failure;
        const auto firstRead = [&] {
            failure.reset();
            protectedBlock(
                [&] {
                    readCompanyName(name);
                    if (lSQLite && tableCount() > 0)
                        encryptPlainFile();
                    else if (lSQLite && main)
                        // An empty file has nothing to encrypt: its rebuild is made encrypted,
                        // and read with the password from then on.
                        main->SetPassword(oDb.get());
                },
                [&](const ErrorObject &error) { failure = error; });
        };
        firstRead();
        // Another program holds the file: it is neither damaged nor changed. The person closes
        // that program and tries again, or the open ends without an error report.
        while (failure && isBusy(*failure) && companyAskNoYes(EmpresaWords::lockedQuestion))
            firstRead();
        if (failure && isBusy(*failure)) {
            SAVELOG(Value(std::string(EmpresaWords::lockedLog) + " " + failure->description));
            return;
        }
        const auto readNameAgain = [&] {
            failure.reset();
            protectedBlock([&] { readCompanyName(name); }, [&](const ErrorObject &error) { failure = error; });
        };
        bool damaged = false;
        if (failure && isNotADatabase(*failure)) {
            if (main)
                main->SetPassword(oDb.get());
            readNameAgain();
            // Not a database even under its password: a file whose first bytes are damaged
            // when its tables are still found in it, otherwise the key file does not match it.
            damaged = failure && isNotADatabase(*failure) && lSQLite && salvageRecognises(cFileName);
        }
        // Damage found at the first look at the schema gets the same repair as damage found
        // by the integrity check.
        if (failure && lSQLite && (damaged || isDamage(*failure))) {
            const RepairOutcome outcome = offerRepair(EmpresaWords::damagedDatabaseQuestion, failure->description);
            if (outcome == RepairOutcome::Declined)
                companyAlert(EmpresaWords::damagedDatabaseAlert);
            if (outcome != RepairOutcome::Repaired)
                return;
            readNameAgain();
        }
        // Not one of ours damaged: the key file does not open it. Said as a gap of the
        // installation, with both files named, not as a fault of the program.
        if (failure && lSQLite && isNotADatabase(*failure)) {
            raiseToHandler(ErrorObject(InstallationKeys::errorSubsystem, 0,
                                       EmpresaWords::withValues(EmpresaWords::keyFileMismatch,
                                                                {KeyFile::inProgramFolder().path(), cFileName}),
                                       "Open"));
            return;
        }
        if (failure) {
            raiseToHandler(*failure);
            return;
        }

        // A file without any table has nothing to protect: it is simply built again.
        if (lSQLite && !debugMode() && tableCount() > 0)
            checkFile();
        if (!name.empty())
            cNombre = name;

        if (check && !ChkCrear(automatic))
            return;

        ForceCache();
        SaveLog(Value(EmpresaWords::openedLog));
        SaveLog();
        if (!oDb)
            return;
        oConfig = oDb->Table("Config");
        if (!oConfig)
            return;
        oIva = oDb->File("IVA") ? oDb->Table("IVA") : nullptr;
        if (oConfig->FieldPos("TiendasCompartir") > 0 && FUNCEXISTS(EmpresaNames::shopExchange))
            FUNCEXECUTE(EmpresaNames::shopExchange, {oConfig->FieldGet("TiendasCompartir")});
        lOpen = true;
        if (isGlobalCompany()) {
            ODB = oDb;
            OSGD = oSGD;
        }
        Refresh();
        result = automatic ? true : PedirUsuario();
    });
    m_repairOutcome.reset();
    if (!result)
        Close();
    pleaseWait = Value();
    return result;
}

// --- Upgrade and build ------------------------------------------------------------------

bool TEmpresa::ChkCrear(bool automatic)
{
    auto main = MAINMODULE();
    if (!main || !main->lCreateDB)
        return true;

    bool upgradeMain = false;
    silentBlock([&] {
        for (const auto &module : ALLMODULES()) {
            if (!oDb || !oDb->Connected() || storedVersion(module->cName) < module->nVersionDB)
                upgradeMain = true;
        }
        // Without its configuration record the file cannot serve, whatever versions it claims.
        if (!upgradeMain && lSQLite && tableCount("Config") == 0)
            upgradeMain = true;
    });
    if (!upgradeMain)
        return true;

    if (oDb)
        oDb->Disconnect();
    if (oSGD)
        oSGD->Disconnect();
    processEvents();

    bool result = false;
    if (PreInicializar()) {
        result = CREARTABLAS({cFileName, lSGD ? cFileSGD : std::string()}, upgradeMain, false, automatic);
        if (result) {
            if (!oDb)
                oDb = CrearDataSource();
            result = oDb->Connect();
            if (result)
                Inicializar();
        }
    }
    auto &cached = cachedCompanies();
    if (std::find(cached.begin(), cached.end(), cCodigo) == cached.end())
        cached.push_back(cCodigo);
    return result;
}

bool TEmpresa::PreInicializar()
{
    if (!fileExists(cFileName))
        return true;
    auto main = MAINMODULE();
    if (!oDb)
        oDb = CrearDataSource();
    const bool wasConnected = oDb->Connected();
    if (!wasConnected) {
        if (!oDb->Connect())
            return false;
        if (lSQLite) {
            protectedBlock([&] { oDb->QueryValue(EmpresaWords::probeQuery); },
                           [&](const ErrorObject &error) {
                               if (isNotADatabase(error)) {
                                   if (main)
                                       main->SetPassword(oDb.get());
                               } else {
                                   raiseToHandler(error);
                               }
                           });
        }
    }

    bool result = protectedBlock(
        [&] {
            oDb->BeginTrans();
            for (const auto &module : ALLMODULES())
                module->PreInitDB(*oDb, storedVersion(module->cName));
            oDb->CommitTrans();
        },
        [&](const ErrorObject &error) {
            silentBlock([&] { oDb->RollBackTrans(); });
            raiseToHandler(error);
        });

    if (!wasConnected)
        oDb->Disconnect();
    return result;
}

void TEmpresa::Inicializar()
{
    initializeBuilt(*oDb);
    Refresh();
}

void TEmpresa::initializeBuilt(TDataSource &db)
{
    if (db.QueryValue(EmpresaWords::configCountQuery, 0).number() == 0)
        db.Execute("INSERT INTO Config(Nombre) VALUES(?)", {cNombre});
    else if (!cNombre.empty())
        db.Execute("UPDATE Config SET Nombre=?", {cNombre});

    if (db.File("IVA") && db.QueryValue("SELECT Count(*) FROM IVA", 0).number() == 0)
        db.Execute(EmpresaWords::defaultIvaRow);

    for (const auto &module : ALLMODULES()) {
        module->InitDB(db, storedModuleVersion(db, module->cName));
        db.Execute("INSERT OR REPLACE INTO VersionDB(Modulo,Version,VersionDB) VALUES(?,?,?)",
                   {module->cName, APPVERSION(), module->nVersionDB});
    }
}

bool TEmpresa::Crear(const std::string &code, const std::string &name)
{
    auto main = MAINMODULE();
    if (main) {
        Value answer = main->CrearEmpresa(code);
        if (!answer.isNil())
            return answer.logical();
    }
    if (main && main->lMultiEmpresa) {
        // The create-company dialog gives the code and the name; a cancelled dialog, or a
        // current company that refuses to close, leaves everything as it was.
        if (!Acceder(EmpresaWords::createPermission, {}, true) || !FUNCEXISTS(EmpresaNames::createCompanyDialog))
            return false;
        const Value answer = FUNCEXECUTE(EmpresaNames::createCompanyDialog, {name});
        if (!answer.isList() || answer.size() < 2)
            return false;
        const std::optional<std::string> chosen = companyCode(answer.at(0));
        if (!chosen || chosen->empty() || !Cerrar())
            return false;
        cNombre = answer.at(1).text();
        SetFileName(*chosen);
    } else {
        if (!name.empty())
            cNombre = name;
        SetFileName("");
    }
    bool result = PreInicializar() && CREARTABLAS({cFileName, lSGD ? cFileSGD : std::string()}, true, lSGD, false) &&
                  Open(false);
    if (result) {
        Inicializar();
        lReady = true;
        updateMainWindow();
    } else {
        Cerrar(true);
    }
    lReady = result;
    return result;
}

std::optional<std::string> TEmpresa::companyCode(const Value &code)
{
    const std::string text = ALLTRIM(code.isText() ? code.text() : code.isNil() ? std::string() : code.toString());
    if (text.empty())
        return text;
    if (text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) && c < 128; }))
        return std::nullopt;
    return CEROS(text, 2);
}

bool TEmpresa::Reparar()
{
    if (lOpen && !Close())
        return false;
    if (cFileName.empty())
        SetFileName();
    // What an interrupted build left is dealt with first (CanOpen).
    if (!CanOpen(cCodigo))
        return false;
    // A file that does not read under the key file's password is no repair's business: the
    // open that follows says what is wrong.
    const FileState state = lSQLite ? fileState() : FileState::Sound;
    if (state == FileState::Unreadable)
        return false;
    // One question; the open that follows neither asks again nor repeats the outcome.
    m_repairOutcome = RepairOutcome::Declined;
    if (!companyAskNoYes(EmpresaWords::repairQuestion))
        return false;
    // The steps before a build read the file: only a sound file goes through them.
    if (state == FileState::Sound && !PreInicializar()) {
        m_repairOutcome = RepairOutcome::Failed;
        companyAlert(EmpresaWords::repairFailedAlert);
        return false;
    }
    if (oDb && oDb->Connected())
        oDb->Disconnect();
    m_repairOutcome = repairFile(state != FileState::Sound);
    if (m_repairOutcome == RepairOutcome::Failed)
        companyAlert(EmpresaWords::repairFailedAlert);
    return m_repairOutcome == RepairOutcome::Repaired;
}

void TEmpresa::ForceCache()
{
    if (!lSQLite)
        return;
    auto &cached = cachedCompanies();
    if (std::find(cached.begin(), cached.end(), cCodigo) != cached.end())
        return;
    setBusy(true);
    // Through the open connection's own file when there is one: closing a second
    // descriptor of the file would drop the connection's locks on it.
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(oDb.get());
    if (sqlite && sqlite->Connected()) {
        EncReadAhead(sqlite->Handle());
    } else {
        QFile file(toQt(cFileName));
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray block;
            do {
                block = file.read(1048576);
            } while (!block.isEmpty());
        }
    }
    setBusy(false);
    cached.push_back(cCodigo);
}

// --- Close ----------------------------------------------------------------------------------

bool TEmpresa::Close()
{
    CTIENDA.clear();
    DFCAJA = Value();
    NNCAJA = Value();
    NTURNO = Value();

    QElapsedTimer waited;
    waited.start();
    while (oDb && oDb->Connected() && oDb->nBusy() != 0 && waited.elapsed() < EmpresaWords::closeWaitMsec) {
        processEvents();
        QThread::msleep(10);
    }

    if (FUNCEXISTS(EmpresaNames::closeMainWindowPages) && !FUNCEXECUTE(EmpresaNames::closeMainWindowPages).logical())
        return !lOpen;
    if (oDb && !oDb->Ready())
        return !lOpen;

    lReady = false;
    if (lOpen) {
        oAvisoAlmacen = Value();
        SaveLog(Value(EmpresaWords::closedLog));
        lOpen = false;
    }
    // The datasets read through the data source and go before it.
    oConfig.reset();
    oIva.reset();
    if (oDb && oDb->Connected())
        oDb->Disconnect();
    if (oSGD && oSGD->Connected())
        oSGD->Disconnect();
    oDb.reset();
    oSGD.reset();
    m_keepsChangeMarks.reset();
    if (isGlobalCompany()) {
        ODB.reset();
        OSGD.reset();
    }
    if (FUNCEXISTS(EmpresaNames::deleteRecoveryStore))
        FUNCEXECUTE(EmpresaNames::deleteRecoveryStore);
    return !lOpen;
}

bool TEmpresa::Cerrar(bool force)
{
    if (!force && !Acceder(EmpresaWords::closePermission, {}, true))
        return false;
    if (!Close())
        return false;
    cCodigo.clear();
    cNombre.clear();
    ClearFileName();
    return true;
}
