#pragma once
// Watching a folder for files being created, renamed or deleted. Each change sends the
// window a WindowNotification with the code FolderWatch::changeCode, on the GUI thread.
class QObject;
#include <string>

namespace FolderWatch {
inline constexpr int changeCode = 24680;
}

// Starts watching the folder (and every folder below it when subtree is true). The watch's
// number, or 0 when the window or the folder is missing or cannot be watched. The watch
// ends when the window goes or with FolderWatchStop.
int FolderWatchStart(QObject *window, const std::string &folder, bool subtree = false);
void FolderWatchStop(int watch);
