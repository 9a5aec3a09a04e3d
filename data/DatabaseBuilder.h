#pragma once
// Building a database file from the merged table definitions. A database is never
// altered in place: a new copy is built beside it with every table, the rows of the old
// file are copied over column by column, and only when everything succeeded does the
// copy take the database's name, the old file becoming the backup. The same build
// creates a company database, upgrades one whose schema is behind and repairs a damaged
// one (the forced copy reads the old tables row by row and counts the rows it loses).
//
// Files, named from the database file by replacing its extension: "db" the database,
// "db$" the copy being built, "bak" the previous database, "$$$" the lock file, "sv$" what
// a repair could read page by page from a database whose schema does not read. When a
// copy that lost rows takes the database's place, the original also stays as "original"
// (then "original2", ...), which no later build erases.
#include "common/AnsiLiteral.h"
#include "data/SalvageCopy.h"
#include "data/TableDefinition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDataSource;

// Where a build writes its log and asks its questions: the build window, or a test.
// Texts are Windows-1252 with "\r\n" line breaks.
class BuildConsole
{
public:
    virtual ~BuildConsole() = default;
    virtual void write(const std::string &text) = 0;
    // The forced copy shows its log in red.
    virtual void setAlert(bool) {}
    // Lets the log repaint and pending window events run.
    virtual void processEvents() {}
    // A Yes/No question with No preselected; true for Yes.
    virtual bool askYesNo(const std::string &question) = 0;
    virtual void message(const std::string &text) = 0;
};

// The build window: a console that runs the build when it is shown and stays modal
// until the user (or, with automatic closing after a success, the program) presses
// "Continuar". The desktop layer installs one (setBuildWindowFactory).
class BuildWindow : public BuildConsole
{
public:
    // Whether the user asks for the forced copy (Shift and Ctrl held as the build starts).
    virtual bool forcedCopyRequested() = 0;
    // Shows the window, runs build and returns its result once the window has closed.
    virtual bool run(const std::function<bool(bool forced)> &build, bool autoClose) = 0;
};
using BuildWindowFactory = std::function<std::unique_ptr<BuildWindow>()>;
// Installs the factory of build windows; without one builds run headless: the log goes
// to the rotating log and questions about a damaged database are answered No.
void setBuildWindowFactory(BuildWindowFactory factory);

// The company database files a build works on (document store: empty when none).
struct DatabaseFiles
{
    std::string database;
    std::string documentStore;
};

// Opens an SQLite data source on a file with the main module's password, connected;
// none when it does not connect (the error is reported). The default opens a
// TSQLiteDataSource; another opener replaces it (none to go back to the default).
using DataSourceOpener = std::function<std::unique_ptr<TDataSource>(const std::string &file)>;
void setDataSourceOpener(DataSourceOpener opener);
std::unique_ptr<TDataSource> openBuildDataSource(const std::string &file);

// The build in the build window; true when it succeeded. The forced copy runs when the
// user asks for it in the window or when forceCopy is set (the repair of a damaged file).
// A repair the program offered: the user has already agreed to keep what can be read, so a
// copy that lost rows is not asked about again; finishCopy (when given) completes the main
// database's new copy before it takes the database's place, so that a stop right after the
// swap leaves a file that needs nothing more.
// placeOrphans tells whose are the rows found on pages that no tree of the damaged file
// reaches any more (SalvageCopy.h). onDiskFull is called when the build stopped because the
// disk had no room for its copies or filled up while they were written: nothing was changed.
struct RepairRequest
{
    bool partialCopyAccepted = false;
    std::function<void(TDataSource &copy)> finishCopy;
    OrphanPlacer placeOrphans;
    std::function<void()> onDiskFull;
};
bool CREARTABLAS(const DatabaseFiles &files, bool buildMain = true, bool buildDocumentStore = true,
                 bool autoClose = false, bool forceCopy = false, const RepairRequest &repair = {});
// The build itself.
void CREARSQLITE(bool &success, BuildConsole &console, const DatabaseFiles &files, bool buildMain,
                 bool buildDocumentStore, bool forced, const RepairRequest &repair = {});
// Creates one table in the new database, copies its rows from the old one (attached as
// DBOld to the new one) and reports to the log. True when no row was lost and no error
// occurred.
bool CREATETABLE(TDataSource *oldDb, TDataSource &newDb, const std::string &table, const std::vector<ColumnDef> &columns,
                 const std::vector<IndexDef> &indexes, BuildConsole &console, bool copyRows, bool forced);

namespace BuildWords {
inline constexpr const char *lockedText =
    "No se puede reconstruir la base de datos.\r\n\r\n"
    "En este momento está siendo reconstruida por otro proceso o usuario."_ansi;
inline constexpr const char *problemText = "Se ha producido un problema al intentar reconstruir la base de datos.";
inline constexpr const char *addingText = "Añadiendo registros..."_ansi;
inline constexpr const char *lostText = "perdidos... ";
inline constexpr const char *finishedText = "\r\nProceso finalizado.";
inline constexpr const char *firstQuestion =
    "La base de datos tenía errores y no se ha podido recuperar\r\n"_ansi
    "completamente. Tiene dos opciones:\r\n\r\n"
    "1) Puede intentar repararla pero no estará completa.\r\n\r\n"_ansi
    "2) Puede mantener la base de datos original y enviarla al\r\n"
    "   soporte técnico para intentar recuperarla.\r\n\r\n"_ansi
    "¿ Desea repararla aunque se pierda parte de la información ?"_ansi;
inline constexpr const char *secondQuestion =
    "Se ha reparado la base de datos, pero la información que\r\n"_ansi
    "contenía no está completa.\r\n\r\n"_ansi
    "Si continúa, la información que no se ha podido recuperar\r\n"_ansi
    "se perderá definitivamente.\r\n\r\n"_ansi
    "¿ Está seguro de continuar ?"_ansi;
inline constexpr const char *keepOriginalText =
    "Deberá hacer una copia de seguridad y enviarla al soporte\r\n"_ansi
    "técnico para intentar recuperar la información."_ansi;
inline constexpr const char *windowCaption = "Creando tablas...";
inline constexpr const char *continueCaption = "Continuar";
inline constexpr const char *createdLog = "BD creada.";
inline constexpr const char *pageByPage =
    "La base de datos no se puede leer entera: se recupera página a página lo que aún se lee.\r\n"_ansi;
inline constexpr const char *nothingFound = "No se ha encontrado ninguna tabla que se pueda leer.\r\n";
inline constexpr const char *unplacedRows = " Filas sin tabla conocida, no copiadas: ";
// The extension of the copy of what a page-by-page read found.
inline constexpr const char *salvageExtension = "sv$";
inline constexpr const char *rebuiltLog = "BD reconstruida.";
// A build that stopped on a full disk (before it began, or as it wrote): nothing was changed.
inline constexpr const char *diskFullText =
    "El disco está lleno: no se ha cambiado nada. Libere espacio en el disco y vuelva a intentarlo."_ansi;
inline constexpr const char *freeLabel = "Espacio libre en el disco: ";
inline constexpr const char *neededLabel = "necesario para la reparación: "_ansi;
// The console's line on a disk too small for the repair's copies: what is free, rounded down,
// and what is needed, rounded up; in KB below a megabyte, so that a little room never reads 0.
std::string diskRoomText(int64_t available, int64_t needed);
}  // namespace BuildWords

// For tests: replaces rename(2) in the final swap of files.
void setBuildRenameFunction(std::function<int(const char *, const char *)> rename);
// For tests: runs before each step on the disk of the final swap of files ("sync",
// "unlink", "rename", "link"), with the step's name and its file.
void setBuildSwapStepHook(std::function<void(const char *step, const std::string &file)> hook);

// What a build stopped at any moment (a kill, a power cut) leaves is dealt with before the
// database is looked for: stopped between its two renames, there is no database but its
// finished copy and the backup, and the copy takes the database's place (or, without a
// copy, the backup goes back); the unfinished copy, the page-by-page copy, an "original"
// that is only a second name of the database itself and the lock file go. Does nothing
// while another build holds the lock.
void completeInterruptedRebuild(const std::string &database);
