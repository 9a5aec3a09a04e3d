#include "serverlink/DatasetPrefetch.h"

#include "serverlink/HttpTransport.h"
#include "serverlink/NetworkWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QThread>

namespace {

Rows fetchRows(TMurvexDataSource &source, const std::string &sql, size_t maxRows)
{
    source.nMaxRows = maxRows;
    const auto noLimit = qScopeGuard([&] { source.nMaxRows = size_t(-1); });
    ColumnNames names;
    std::vector<int64_t> rowIds;
    Rows rows = source.FetchDataset(sql, {}, {}, names, rowIds);
    source.XmlEnd();
    return rows;
}

}  // namespace

DatasetPrefetch::DatasetPrefetch(TMurvexDataSource &client) : m_client(client), m_twin(client.NewTwin())
{
    if (!m_twin)
        return;
    m_thread.reset(QThread::create([this] { work(); }));
    m_thread->start();
}

DatasetPrefetch::~DatasetPrefetch()
{
    if (!m_thread)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_abort = true;
    m_wake.notify_all();
    // The helper ends its connection to the server, which may take a round trip: on the
    // window's thread its events go on meanwhile.
    const QCoreApplication *application = QCoreApplication::instance();
    const bool windowThread = application && QThread::currentThread() == application->thread();
    if (!windowThread)
        m_thread->wait();
    while (!m_thread->wait(QDeadlineTimer(5)))
        QCoreApplication::processEvents();
    // The memory of the pages is not handed back to the system here: the program runs with
    // one heap arena, so it serves the next allocations of every thread anyway, and
    // trimming the whole heap held the window's thread for up to 170 ms on a busy machine
    // (each page handed back flushes every processor's address cache).
}

void DatasetPrefetch::start(const std::string &sql, size_t maxRows)
{
    if (m_pending)
        drop();
    {
        std::lock_guard lock(m_mutex);
        m_query = sql;
        m_maxRows = maxRows;
        m_pending = true;
    }
    m_wake.notify_all();
}

void DatasetPrefetch::drop()
{
    m_pending = false;
    if (!m_thread) {
        m_query.reset();
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_query) {
        m_query.reset();  // never picked up
        return;
    }
    stopInFlight(lock);
    m_rows = Rows();
    m_error.reset();
}

void DatasetPrefetch::stopInFlight(std::unique_lock<std::mutex> &lock)
{
    m_abort = true;
    m_wake.wait(lock, [this] { return m_answered.load(); });
    m_abort = false;
    m_answered = false;
}

Rows DatasetPrefetch::take()
{
    if (!m_pending)
        return {};
    m_pending = false;
    if (!m_thread) {
        const std::string sql = std::move(*m_query);
        m_query.reset();
        return fetchRows(m_client, sql, m_maxRows);
    }
    const bool waited = waitOnNetwork([this] { return m_answered.load(); }, m_client.cConnect);
    std::unique_lock lock(m_mutex);
    if (!waited) {
        // The user gave the wait up: whatever the query was doing, it ends as cancelled.
        if (!m_query)
            stopInFlight(lock);
        m_query.reset();
        m_rows = Rows();
        m_error = ErrorObject("WEBDB", int(QNetworkReply::OperationCanceledError), HttpTransport::cancelledText(),
                              "WEBDB:PostRequest( 'querydataset' )");
    }
    m_answered = false;
    Rows rows = std::move(m_rows);
    m_rows = Rows();
    std::optional<ErrorObject> error = std::move(m_error);
    m_error.reset();
    lock.unlock();
    if (error) {
        // Raised by the client itself (lAbortOnErrors), as its own request would have.
        m_client.NewError(error->description, error->subcode, error->operation);
        return {};
    }
    return rows;
}

void DatasetPrefetch::work()
{
    // The twin's transport belongs to this thread: made here, and gone before it ends.
    for (bool connected = false;;) {
        std::string sql;
        size_t maxRows = size_t(-1);
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_query.has_value(); });
            if (m_quit)
                break;
            sql = std::move(*m_query);
            maxRows = m_maxRows;
            m_query.reset();
        }
        Rows rows;
        std::optional<ErrorObject> error;
        try {
            if (!connected) {
                connected = m_twin->ConnectWithoutCheck();
                m_twin->oConnection()->setAbortFlag(&m_abort);
            }
            rows = fetchRows(*m_twin, sql, maxRows);
        } catch (...) {
            error = toErrorObject(std::current_exception());
        }
        {
            std::lock_guard lock(m_mutex);
            m_rows = std::move(rows);
            m_error = std::move(error);
            m_answered = true;
        }
        m_wake.notify_all();
    }
    m_twin->Disconnect();
}
