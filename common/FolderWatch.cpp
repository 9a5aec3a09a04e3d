/*
 * Watches folders for changes and sends a numbered notification to a window. Each Watch owns a Qt
 * folder watcher over one folder, or over that folder and every folder below it. FolderWatchStart
 * registers the watch in a static map under a new number. The watch ends when that number is
 * erased, either by FolderWatchStop or when the window is destroyed.
 */
#include "common/FolderWatch.h"

#include "common/Ansi.h"
#include "common/WindowNotification.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

#include <map>
#include <memory>

namespace {

class Watch : public QObject
{
public:
    Watch(QObject *window, const QString &folder, bool subtree) : m_window(window), m_folder(folder), m_subtree(subtree)
    {
        addFolders();
        // On each change a subtree watch rescans, so folders created since are watched too, before
        // the window is told.
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (m_subtree)
                addFolders();
            notifyWindow(m_window.data(), FolderWatch::changeCode);
        });
    }
    // False when the watcher could not add even the top folder; FolderWatchStart then drops the
    // watch.
    bool watching() const { return !m_watcher.directories().isEmpty(); }
    bool windowGone() const { return m_window.isNull(); }

private:
    void addFolders()
    {
        QStringList folders{m_folder};
        if (m_subtree) {
            QDirIterator below(m_folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (below.hasNext())
                folders << below.next();
        }
        // Folders already watched are skipped, so repeated rescans do not add a path twice.
        const QStringList present = m_watcher.directories();
        for (const QString &folder : folders)
            if (!present.contains(folder))
                m_watcher.addPath(folder);
    }

    // Becomes null when the window is destroyed; notifyWindow then receives a null window.
    QPointer<QObject> m_window;
    QString m_folder;
    bool m_subtree;
    QFileSystemWatcher m_watcher;
};

std::map<int, std::unique_ptr<Watch>> &watches()
{
    // The map owns every watch; erasing a number destroys its Watch and its watcher.
    static std::map<int, std::unique_ptr<Watch>> all;
    return all;
}

}  // namespace

int FolderWatchStart(QObject *window, const std::string &folder, bool subtree)
{
    if (!window || folder.empty())
        return 0;
    const QString path = QFileInfo(toQt(folder)).absoluteFilePath();
    if (!QFileInfo(path).isDir())
        return 0;
    auto watch = std::make_unique<Watch>(window, path, subtree);
    if (!watch->watching())
        return 0;
    // Numbers start at 1 and are never reused, which keeps 0 free to mean failure.
    static int lastNumber = 0;
    const int number = ++lastNumber;
    // The window's destruction erases the watch. Erasing a number already gone does nothing.
    QObject::connect(window, &QObject::destroyed, [number] { FolderWatchStop(number); });
    watches()[number] = std::move(watch);
    return number;
}

void FolderWatchStop(int watch)
{
    watches().erase(watch);
}
