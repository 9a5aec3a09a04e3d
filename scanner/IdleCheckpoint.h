#pragma once
// Copies the company database's write-ahead log back into the file while the capture is
// idle, instead of inside whichever save happens to fill the log (a copy takes longer than
// a scan). Every save is as durable as before: a committed line is in the log either way.
// Until Finish, the automatic copy only starts on a log far larger than usual, in case the
// keys never pause.
#include <QObject>
#include <QTimer>

class TDataSource;
class TSQLiteDataSource;

class IdleCheckpoint : public QObject
{
public:
    static constexpr int idleMs = 1000;
    static constexpr int backstopPages = 20000;
    static constexpr int usualPages = 1000;

    // db: nothing is done unless it is a SQLite database; it outlives this object.
    explicit IdleCheckpoint(TDataSource &db, QObject *parent = nullptr);
    ~IdleCheckpoint() override;

    // A key came: the copy waits until the keys pause.
    void Touch();
    // The capture ends: what is left is copied and the automatic copy is back to its usual
    // size. Afterwards nothing more is done (the database may go before this object).
    void Finish();

private:
    void copyBack();

    void setAutomaticPages(int pages);

    TSQLiteDataSource *m_db = nullptr;
    QTimer m_timer;
};
