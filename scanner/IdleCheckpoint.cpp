#include "scanner/IdleCheckpoint.h"

#include "data/SQLiteDataSource.h"

#include <string>

IdleCheckpoint::IdleCheckpoint(TDataSource &db, QObject *parent)
    : QObject(parent), m_db(dynamic_cast<TSQLiteDataSource *>(&db))
{
    if (!m_db)
        return;
    setAutomaticPages(backstopPages);
    m_timer.setSingleShot(true);
    m_timer.setInterval(idleMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { copyBack(); });
}

IdleCheckpoint::~IdleCheckpoint() = default;

void IdleCheckpoint::Finish()
{
    if (!m_db)
        return;
    m_timer.stop();
    copyBack();
    setAutomaticPages(usualPages);
    m_db = nullptr;
}

void IdleCheckpoint::Touch()
{
    if (m_db)
        m_timer.start();
}

// On the connection open at the moment (none after a disconnect).
void IdleCheckpoint::setAutomaticPages(int pages)
{
    if (sqlite3 *handle = m_db->Handle()) {
        const std::string pragma = "PRAGMA wal_autocheckpoint=" + std::to_string(pages);
        sqlite3_exec(handle, pragma.c_str(), nullptr, nullptr, nullptr);
    }
}

// Passive: it copies what it can without waiting on a reader or a writer, and gives up
// quietly when the database is busy; the next pause tries again.
void IdleCheckpoint::copyBack()
{
    if (sqlite3 *handle = m_db->Handle())
        sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
