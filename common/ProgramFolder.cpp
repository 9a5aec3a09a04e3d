/*
 * Settles the program folder once per run: programFolder keeps the answer of findProgramFolder in
 * settledFolder, unless setProgramFolder set one first. findProgramFolder has chooseProgramFolder
 * pick the executable's folder or the data-home folder. When it picks the data-home folder, it
 * creates that folder with owner-only access if missing. It then calls
 * moveInstallationBesideExecutable, which moves the company databases and their companions file by
 * file with moveFile.
 */
#include "common/ProgramFolder.h"

#include "common/Ansi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

std::string &settledFolder()
{
    static std::string folder;
    return folder;
}

// Same file system: a rename; otherwise a copy that keeps the permissions, then the removal.
bool moveFile(const QString &from, const QString &to)
{
    // A failed rename is taken to mean another file system and is retried as a copy followed by a
    // removal.
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFile::permissions(from));
    if (QFile::remove(from))
        return true;
    // When the source cannot be removed, the copy is deleted again so the file is not left in two
    // places, and false is answered.
    QFile::remove(to);
    return false;
}

}  // namespace

std::string chooseProgramFolder(const std::string &executableFolder, const std::string &dataHome,
                                std::string_view registeredName)
{
    const QString executable = toQt(executableFolder);
    if (!executable.isEmpty() && QFileInfo::exists(executable + "/" + toQt(portableMarker)))
        return executableFolder;
    return dataHome + "/" + std::string(registeredName);
}

std::vector<std::string> moveInstallationBesideExecutable(const std::string &executableFolder,
                                                          const std::string &programFolder,
                                                          std::string_view registeredName)
{
    std::vector<std::string> moved;
    const QDir source(toQt(executableFolder)), target(toQt(programFolder));
    // A portable run, whose program folder equals the executable's, moves nothing.
    if (executableFolder.empty() || source == target)
        return moved;
    const QString name = toQt(registeredName);
    const QStringList databases = {name + "*.db"};
    // A target that already holds any database of the name is left untouched, so a later run never
    // overwrites data moved by an earlier one.
    if (!target.entryList(databases, QDir::Files).isEmpty())
        return moved;
    QStringList files = source.entryList(databases, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return moved;
    // A database's write-ahead log and journal hold committed work of a run that did not end.
    files += source.entryList({name + "*.db-wal", name + "*.db-shm", name + "*.db-journal"}, QDir::Files, QDir::Name);
    // The databases are unreadable without the key file that came with them.
    for (const QString &companion : {name + ".key", name + ".cfg"})
        if (source.exists(companion) && !target.exists(companion))
            files.append(companion);
    // Each file is moved on its own and only the successes are reported; one failure does not stop
    // the rest.
    for (const QString &file : files)
        if (moveFile(source.filePath(file), target.filePath(file)))
            moved.push_back(fromQt(file));
    return moved;
}

std::string findProgramFolder(std::string_view registeredName)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::string folder = chooseProgramFolder(fromQt(executableFolder), fromQt(dataHome), registeredName);
    const QString path = toQt(folder);
    if (path != executableFolder) {
        // Permissions are set only on a folder created here; an existing folder keeps its mode.
        if (!QDir(path).exists() && QDir().mkpath(path))
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        moveInstallationBesideExecutable(fromQt(executableFolder), folder, registeredName);
    }
    return folder;
}

std::string programFolder()
{
    // Empty text counts as unsettled, so setProgramFolder with empty text makes the next call
    // search again.
    if (settledFolder().empty())
        settledFolder() = findProgramFolder(fromQt(QCoreApplication::applicationName()));
    return settledFolder();
}

void setProgramFolder(std::string folder)
{
    settledFolder() = std::move(folder);
}
