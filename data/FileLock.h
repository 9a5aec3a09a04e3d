#pragma once
// Advisory locks between processes on Linux, which lets one process rename a file that
// another has open. The company database is held with a shared lock for as long as it
// is open; a rebuild takes its lock file and the database exclusively, so it refuses
// while another instance has the database open or is rebuilding it.
#include <string>

class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens the file (creating it when asked) and locks it without waiting. False when
    // another holder's lock is in the way or the file cannot be opened.
    bool lockShared(const std::string &path);
    bool lockExclusive(const std::string &path, bool create = false);
    // Unlocks and closes; with erase the file is removed first, while still locked.
    void release(bool erase = false);
    bool held() const { return m_fd >= 0; }
    // Why the last lock could not be had when the file could not even be opened (errno:
    // EACCES for a file this user may not read, ENOENT ...); 0 when it was opened.
    int openError() const { return m_openError; }
    const std::string &path() const { return m_path; }

private:
    bool lock(const std::string &path, int operation, bool create);

    int m_fd = -1;
    int m_openError = 0;
    std::string m_path;
};
