#pragma once
// Dataset queries of the server run one at a time on a thread of their own, so that the
// caller stores one page of an answer while the next one travels and is deciphered and
// read. The thread speaks through a twin of the client (its own connection to the same
// server); a client without a twin gets its queries run on the calling thread when their
// rows are taken, as a plain FetchDataset.
#include "serverlink/MurvexDataSource.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QThread;

class DatasetPrefetch
{
public:
    explicit DatasetPrefetch(TMurvexDataSource &client);
    // A query still in flight is given up (within 50 ms) and its answer dropped.
    ~DatasetPrefetch();
    DatasetPrefetch(const DatasetPrefetch &) = delete;
    DatasetPrefetch &operator=(const DatasetPrefetch &) = delete;

    // Sends the query, which asks for at most maxRows rows: an answer with more is a failed
    // query. One query at a time: a started query whose rows were not taken is given up first.
    void start(const std::string &sql, size_t maxRows = size_t(-1));
    // The rows of the started query. Waits in the event loop as any request does (the wait
    // window after a while, which the user may cancel). A failed or cancelled query is
    // recorded on the client, which raises it as its own request would have.
    Rows take();

    // Whether the queries run on the helper thread (false: on the caller's, at take()).
    bool threaded() const { return m_twin != nullptr; }

private:
    void work();
    void drop();
    // Raises the abort flag and waits for the query in flight to answer (within 50 ms of
    // its transfer, or once its answer is read).
    void stopInFlight(std::unique_lock<std::mutex> &lock);

    TMurvexDataSource &m_client;
    std::unique_ptr<TMurvexDataSource> m_twin;
    std::unique_ptr<QThread> m_thread;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::string> m_query;  // sent by start, not yet picked up
    size_t m_maxRows = size_t(-1);       // of the query sent
    bool m_pending = false;              // started and not yet taken
    bool m_quit = false;
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_abort{false};
    Rows m_rows;
    std::optional<ErrorObject> m_error;
};
