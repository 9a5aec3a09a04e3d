/*
 * Installs a price-list database from a ZIP archive with minizip. A fresh download first replaces
 * the archive, and the named entry is found. The entry is copied in chunks to a temporary file
 * beside the database while its size and CRC are checked. The file is then flushed to disk and
 * validated by checkPriceListFile. Only then is the old database kept as the backup and replaced.
 * Each step records its failure in InstallResult and returns early, and every path after the
 * temporary file is opened removes it.
 */
#include "maintenance/PriceListInstaller.h"

#include "common/Ansi.h"
#include "common/KeyFile.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/PriceListFileCheck.h"

#include <QFile>

#include <minizip/unzip.h>
#include <zlib.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Example: withCode("X ", "a.db", 5) gives "X a.db (5)".
std::string withCode(const std::string &text, const std::string &name, int code)
{
    return text + name + " (" + std::to_string(code) + ")";
}

// Deleter for the unique_ptr, so the archive is closed on every return.
struct ArchiveCloser
{
    void operator()(void *archive) const { unzClose(archive); }
};

// Copies the current entry to the file; the result is empty on success.
InstallResult copyEntry(unzFile archive, const unz_file_info64 &entry, QFile &target, int64_t maxSize)
{
    InstallResult result;
    std::vector<char> buffer(unpackChunkSize);
    uLong crc = crc32(0L, Z_NULL, 0);
    int64_t total = 0;
    for (;;) {
        // A negative count is a minizip read error such as corrupt data; zero means the entry is
        // finished.
        const int read = unzReadCurrentFile(archive, buffer.data(), unpackChunkSize);
        if (read < 0) {
            result.error = words::entryDamaged;
            return result;
        }
        if (read == 0)
            break;
        total += read;
        // The size is checked per chunk, so an entry whose data exceeds its header still stops at
        // maxSize or at the declared size instead of filling the disk.
        if (total > maxSize) {
            result.error = words::entryTooLarge;
            return result;
        }
        if (total > int64_t(entry.uncompressed_size)) {
            result.error = words::entryDamaged;
            return result;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), uInt(read));
        // errno is cleared so that a failed write reports its own error number and not a leftover
        // one.
        errno = 0;
        if (target.write(buffer.data(), read) != read) {
            result.systemError = errno;
            result.error = std::string(words::shortWrite) + fromQt(target.fileName()) + ".";
            return result;
        }
    }
    // The CRC covers exactly the bytes written, and both it and the total must match the entry
    // header.
    if (total != int64_t(entry.uncompressed_size) || crc != entry.crc)
        result.error = words::entryDamaged;
    return result;
}

// The database about to be replaced stays under the backup name: a second name for the
// same file, or a copy where the file system has no links.
void keepBackup(const std::string &databasePath, const std::string &backupPath)
{
    // An old backup is removed first because link fails when the name exists. The hard link keeps
    // the old data reachable once the database name points to the new file.
    QFile::remove(toQt(backupPath));
    if (::link(localPath(databasePath).c_str(), localPath(backupPath).c_str()) != 0)
        QFile::copy(toQt(databasePath), toQt(backupPath));
}

}  // namespace

PriceListInstall defaultPriceListInstall()
{
    const MaintenanceSettings &settings = maintenanceSettings();
    PriceListInstall install;
    install.folder = settings.programFolder;
    install.downloadName = words::priceListDownloadFile;
    install.archiveName = words::priceListArchiveFile;
    install.entryName = words::priceListDatabaseFile;
    install.backupName = words::priceListBackupFile;
    install.maxSize = settings.maxDatabaseSize;
    // A missing key gives an empty password, which checkPriceListFile always rejects.
    install.password =
        KeyFile(settings.inProgramFolder(InstallationKeys::fileName)).find(InstallationKeys::PriceListPassword).value_or("");
    return install;
}

InstallResult installPriceList(const PriceListInstall &install)
{
    auto inFolder = [&](const std::string &name) { return install.folder.empty() ? name : install.folder + "/" + name; };
    const std::string archivePath = inFolder(install.archiveName);
    const std::string databasePath = inFolder(install.entryName);
    const std::string unpackPath = databasePath + words::unpackSuffix;

    InstallResult result;
    // A fresh download, when present, becomes the archive; otherwise the archive already in the
    // folder is installed again.
    if (fileExists(inFolder(install.downloadName))) {
        QFile::remove(toQt(archivePath));
        replaceFile(inFolder(install.downloadName), archivePath);
    }

    std::unique_ptr<void, ArchiveCloser> archive(unzOpen64(localPath(archivePath).c_str()));
    if (!archive) {
        result.error = words::archiveNotOpened;
        return result;
    }

    bool found = false;
    unz_file_info64 entry{};
    // Any error reading an entry's information ends the search, and the entry is then reported
    // missing. On a match, entry holds that entry's header and the archive stays positioned on it.
    for (int status = unzGoToFirstFile(archive.get()); status == UNZ_OK; status = unzGoToNextFile(archive.get())) {
        char name[512];
        if (unzGetCurrentFileInfo64(archive.get(), &entry, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (upper(name) == upper(install.entryName)) {
            found = true;
            break;
        }
    }
    if (!found) {
        result.error = words::entryMissing;
        return result;
    }
    // Rejected from the header before anything is written; copyEntry checks the real bytes again.
    if (int64_t(entry.uncompressed_size) > install.maxSize) {
        result.error = words::entryTooLarge;
        return result;
    }
    const int opened = unzOpenCurrentFile(archive.get());
    if (opened != UNZ_OK) {
        result.error = withCode(words::entryNotOpened, install.entryName, opened);
        return result;
    }

    // A leftover file from an earlier run is removed, and Truncate empties whatever remains.
    QFile::remove(toQt(unpackPath));
    QFile target(toQt(unpackPath));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(archive.get());
        result.error = withCode(words::fileNotCreated, unpackPath, errno);
        return result;
    }
    result = copyEntry(archive.get(), entry, target, install.maxSize);
    // minizip checks the CRC itself once the whole entry has been read.
    if (unzCloseCurrentFile(archive.get()) == UNZ_CRCERROR && result.error.empty())
        result.error = words::entryDamaged;
    // Flush and fsync put the data on disk before the file can become the live database; a failure
    // counts as a write error.
    if (result.error.empty() && (!target.flush() || ::fsync(target.handle()) != 0)) {
        result.systemError = errno;
        result.error = std::string(words::shortWrite) + unpackPath + ".";
    }
    target.close();

    // The database check runs only after the file has been closed.
    if (result.error.empty())
        result.error = checkPriceListFile(unpackPath, install.password);

    if (result.error.empty()) {
        // The caller's hook lets it close its handle to the old database before that name is
        // reused.
        if (install.closeOpenDatabase)
            install.closeOpenDatabase();
        if (!install.backupName.empty() && fileExists(databasePath))
            keepBackup(databasePath, inFolder(install.backupName));
        std::string failure;
        if (replaceFile(unpackPath, databasePath, &failure))
            result.installed = true;
        else
            result.error = std::string(words::replaceFailed) + "(" + failure + ")";
    }
    // After a rejection, this deletes the unchecked copy.
    QFile::remove(toQt(unpackPath));
    return result;
}
