/*
 * Finds, loads and saves listing definitions, and forwards output calls to the writer of a running
 * print. A name without an extension is a built-in resource; a name with one is a file in m_dir,
 * matched ignoring case and read with a size limit. SetDir picks the folder at construction and
 * falls back to a writable default. The dialogs are static hooks; when a hook is unset, Select and
 * SaveAs answer false and Edit does nothing.
 */
#include "listings/QZListado.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "common/RegularFileRead.h"
#include "common/UserMessages.h"
#include "common/TextProcs.h"
#include "listings/BuiltinListings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

std::function<bool(QZListado &)> QZListado::selectDialog;
std::function<void(QZListado &)> QZListado::editDialog;
std::function<std::optional<std::string>(QZListado &)> QZListado::saveAsDialog;

namespace {

constexpr const char *listingFolderName = "Lst";

// Walks up to the nearest existing ancestor, because mkpath would create the rest, and tests write
// access there. Reaching the root without finding an existing ancestor answers false.
bool canWriteInto(const QString &folder)
{
    QFileInfo info(folder);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    return info.isDir() && ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
}

std::string defaultListingFolder()
{
    const std::string inProgram = MERGEPATH(programFolder(), listingFolderName);
    if (canWriteInto(nativePath(inProgram)))
        return inProgram;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // This folder need not exist yet: Save creates it with mkpath.
    return fromQt(dataHome) + "/" + SELFNAME() + "/" + listingFolderName;
}

// The entry of the folder named like the file, ignoring case; the path as given when the
// folder has none.
std::string pathIgnoringCase(const std::string &path)
{
    const QString native = nativePath(path);
    const QFileInfo info(native);
    if (info.exists())
        return path;
    // The folder is scanned only when the exact name is absent, and the first entry that is equal
    // ignoring case wins.
    const QDir folder = info.dir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return fromQt(folder.filePath(entry));
    return path;
}

// A definition file, which may lie in a folder that others write: a file that is not a
// regular one or is larger than any definition is refused with a message.
std::optional<std::string> readDefinitionFile(const std::string &path)
{
    RegularFileRead read = readRegularFile(path, longestDefinitionFile);
    // A refused file stops with its message; other failures, such as a missing file, answer none
    // silently.
    if (read.outcome == RegularFileRead::Outcome::Refused)
        MSGSTOP(read.message);
    if (read.outcome != RegularFileRead::Outcome::Read)
        return std::nullopt;
    return std::move(read.bytes);
}

}  // namespace

QZListado::QZListado(const std::string &basename) : cBasename(basename)
{
    SetDir();
}

const std::string &QZListado::SetDir(const std::string &dir)
{
    // Relative names are taken against the program folder. An empty name, or one that is not an
    // existing folder, gives the default.
    const std::string merged = dir.empty() ? std::string() : MERGEPATH(programFolder(), dir);
    m_dir = !merged.empty() && QFileInfo(nativePath(merged)).isDir() ? merged : defaultListingFolder();
    return m_dir;
}

void QZListado::Reset()
{
    cFile.clear();
    Descripcion.clear();
    Titulo.clear();
    Totales = "Totales";
    aGrupos.clear();
    aColumnas.clear();
}

QZListado &QZListado::Load(const std::string &file)
{
    Reset();
    std::optional<std::string> content;
    // The upper-cased extension is the resource type, so the default "qzlst" looks up type
    // "QZLST".
    if (EXTRACTEXT(file).empty())
        content = builtinListing(UPPER(cFileExt), file);
    else
        content = readDefinitionFile(pathIgnoringCase(MERGEPATH(m_dir, file)));
    // An empty or unreadable source leaves cFile empty, which marks a new definition.
    if (!content || content->empty()) {
        Reset();
        return *this;
    }
    cFile = file;
    ListingDefinition read;
    if (readListingDocument(*content, read)) {
        // Leyenda survives a load whose document has none, because Reset does not clear it and
        // writing never stores it.
        const std::string legend = Leyenda;
        // Assigning through the base replaces only the stored fields; cFile, the folder, the
        // dataset and the handlers stay. A document that fails to parse leaves the reset
        // definition, with cFile set.
        static_cast<ListingDefinition &>(*this) = std::move(read);
        if (Leyenda.empty())
            Leyenda = legend;
    }
    return *this;
}

bool QZListado::Save(const std::string &file)
{
    if (!file.empty())
        cFile = file;
    // A built-in definition (a name without extension) is never written over: it is saved
    // as a user copy.
    if (cFile.empty() || EXTRACTEXT(cFile).empty())
        return SaveAs();
    const std::string document = writeListingDocument(*this);
    if (!QDir().mkpath(nativePath(m_dir)))
        return false;
    // QSaveFile replaces the file only on commit, so a failed write leaves the old definition in
    // place. Matching ignoring case overwrites an existing file instead of adding a twin.
    QSaveFile out(nativePath(pathIgnoringCase(MERGEPATH(m_dir, cFile))));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(document.data(), qint64(document.size())) != qint64(document.size())) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool QZListado::SaveAs()
{
    const std::optional<std::string> number = saveAsDialog ? saveAsDialog(*this) : std::nullopt;
    if (!number)
        return false;
    // With number "0003" and base "ARTICULOS" this saves "ARTICULOS_0003.qzlst"; the name has an
    // extension, so Save writes it instead of asking again.
    return Save(cBasename + "_" + *number + "." + cFileExt);
}

bool QZListado::Select(const std::string &basename)
{
    if (!basename.empty())
        cBasename = basename;
    return selectDialog && selectDialog(*this);
}

void QZListado::Edit()
{
    if (editDialog)
        editDialog(*this);
}

void QZListado::Run(std::optional<bool> excel, const std::string &printer, bool dialog)
{
    // The dataset is ended whether or not the selection was accepted.
    if (Select())
        Print(excel, printer, dialog);
    if (oDataset)
        oDataset->End();
}

void QZListado::AddRow(const Row &row)
{
    // Without a writer, the row is dropped.
    if (oListado)
        oListado->AddRow(row);
}

void QZListado::AddGroup(const std::vector<std::string> &lines)
{
    if (oListado)
        oListado->AddGroup(lines);
}

void QZListado::AddTotal(const std::string &label, const Row &total)
{
    if (oListado)
        oListado->AddTotal(label, total);
}

void QZListado::Eject()
{
    if (oListado)
        oListado->Eject();
}
