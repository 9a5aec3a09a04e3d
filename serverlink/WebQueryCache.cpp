// XWebDataSource: the optional local cache of query answers.
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/PrivateFolder.h"
#include "common/TextProcs.h"
#include "data/SQLiteDataSource.h"
#include "serverlink/WebDataSource.h"

#include <cmath>

namespace {

// Strips leading and trailing spaces, tabs, carriage returns and line feeds; an empty or all-blank
// text gives an empty string, e.g. "  a b \n" gives "a b".
std::string trimmedText(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The cache file inside privateTempFolder; empty when that folder is empty, which makes
// SetCachedQueries fail below.
std::string privateCacheFile()
{
    const std::string folder = privateTempFolder();
    return folder.empty() ? std::string() : folder + "/WebDbCache.db";
}

}  // namespace

// Turning the cache off disconnects and drops the SQLite source and returns true even when none
// was open; turning it on when one is open does nothing. A new source goes into m_cache only after
// its file opened and the queries table exists, so lCachedQueries stays false after a failure.
bool XWebDataSource::SetCachedQueries(bool on)
{
    if (!on) {
        if (m_cache)
            m_cache->Disconnect();
        m_cache.reset();
        return true;
    }
    if (m_cache)
        return true;
    if (cCacheDB.empty())
        cCacheDB = privateCacheFile();
    auto cache = std::make_unique<TSQLiteDataSource>(cCacheDB);
    cache->lDateAsString = true;
    cache->lAllowProcessMessages = false;
    cache->lAbortOnErrors = true;
    cache->lDisplayErrors = false;
    // The block's result is the success of the whole set-up: a missing file name or a failed
    // Connect throws inside it to make it false.
    const bool ready = silentBlock([&] {
        if (cCacheDB.empty() || !cache->Connect())
            throw ErrorObject("WEBDB", 0, "No cache file");
        cache->BeginTrans();
        try {
            cache->Execute("CREATE TABLE IF NOT EXISTS queries( [ID] VARCHAR(40) NOT NULL UNIQUE, [DATA] MEMOTEXT "
                           "NOT NULL, [DATE] DATETIME NOT NULL, [TABLES] VARCHAR(100) NOT NULL, PRIMARY KEY (ID) )");
            cache->CommitTrans();
        } catch (...) {
            silentBlock([&] { cache->RollBackTrans(); });
            throw;
        }
    });
    if (!ready) {
        NewError("WEBDB:Cached queries could not be set", 0, "WEBDB:SetCachedQueries");
        return false;
    }
    m_cache = std::move(cache);
    return true;
}

// Deletes in one transaction of the cache file. With a name, the LIKE pattern matches the
// "<table>" markers that addCachedQuery writes into TABLES, e.g. "orders" becomes "%<orders>%" and
// matches a row tagged "<clients><orders>". False without a cache; on failure the result is
// NewError's.
bool XWebDataSource::DelCachedQueries(const std::string &table)
{
    if (!m_cache)
        return false;
    const bool done = silentBlock([&] {
        m_cache->BeginTrans();
        try {
            if (table.empty())
                m_cache->Execute("DELETE FROM queries");
            else
                m_cache->Execute("DELETE FROM queries WHERE TABLES LIKE ?", {Value("%<" + table + ">%")});
            m_cache->CommitTrans();
        } catch (...) {
            silentBlock([&] { m_cache->RollBackTrans(); });
            throw;
        }
    });
    if (!done)
        return NewError("WEBDB:Cached queries could not be deleted", 0, "WEBDB:DelCachedQueries");
    return true;
}

// Example: 3 hits in 7 tries gives 300/7 = 42.857..., times 100 and rounded gives 4286, divided by
// 100 gives 42.86.
double XWebDataSource::CacheRatio() const
{
    if (nCachedTries == 0)
        return 0;
    return std::round(nCachedSucess * 100.0 / nCachedTries * 100.0) / 100.0;
}

// Every call counts a try, even when no row exists. A hit needs a stored row, an age within
// nCacheTTL and non-empty data. A stale row stays in the file until addCachedQuery's INSERT OR
// REPLACE overwrites it.
bool XWebDataSource::seekCachedQuery(const std::string &key, std::string &answer)
{
    ++nCachedTries;
    Row row;
    silentBlock([&] { row = m_cache->QueryRow("SELECT DATA, DATE FROM queries WHERE ID = ?", {Value(key)}); });
    if (row.size() < 2)
        return false;
    // The SQLite source may hand the DATETIME column back typed.
    const Timestamp stored = row[1].isTimestamp() ? row[1].timestamp()
                             : row[1].isDate()    ? makeTimestamp(row[1].date())
                                                  : sqlToTimestamp(row[1].text());
    // Age in seconds from the millisecond difference; with nCacheTTL 3600, a row stored 3601 s ago
    // misses. 0 disables the age check.
    if (nCacheTTL != 0 && (now().msec - stored.msec) / 1000 > nCacheTTL)
        return false;
    answer = row[0].text();
    if (answer.empty())
        return false;
    ++nCachedSucess;
    return true;
}

// Reads XmlFieldInfo of the answer now in oXMLDoc, so it must run while the answer for key is
// still loaded. Each distinct orgtable is added once as "<name>", e.g. "<clients><orders>". An
// answer whose fields name no table is not stored, since no table's change could invalidate it.
void XWebDataSource::addCachedQuery(const std::string &key, const std::string &answer)
{
    std::string tables;
    for (const Value &field : XmlFieldInfo()) {
        const std::string table = field.hash() ? (*field.hash())["orgtable"].text() : std::string();
        if (!table.empty() && tables.find("<" + table + ">") == std::string::npos)
            tables += "<" + table + ">";
    }
    if (tables.empty())
        return;
    const bool stored = silentBlock([&] {
        m_cache->BeginTrans();
        try {
            m_cache->Execute("INSERT OR REPLACE INTO queries(ID, DATA, DATE, TABLES) VALUES (? ,? ,?, ?)",
                             {Value(key), Value(answer), Value(timestampToSql(now())), Value(tables)});
            m_cache->CommitTrans();
        } catch (...) {
            silentBlock([&] { m_cache->RollBackTrans(); });
            throw;
        }
    });
    if (!stored)
        NewError("WEBDB:Cached query could not be added", 0, "WEBDB:AddCachedQuery");
}

// Only payloads that start with "update" or "insert into" (any case) drop cached answers. The
// table is the first word after UPDATE, or for INSERT the text before "(" cut at the first blank.
// Example: "INSERT INTO `orders` (a) VALUES(1)" gives "`orders`", then "orders", then
// DelCachedQueries("orders").
void XWebDataSource::invalidateCache(const std::string &payload)
{
    const std::string text = trimmedText(payload);
    const std::string lower = LOWER(text.substr(0, 12));
    std::string table;
    if (lower.rfind("update", 0) == 0) {
        const std::string rest = trimmedText(text.substr(6));
        table = rest.substr(0, rest.find_first_of(" \t\r\n"));
    } else if (lower.rfind("insert into", 0) == 0) {
        const std::string rest = text.substr(11);
        table = trimmedText(rest.substr(0, rest.find('(')));
        table = table.substr(0, table.find_first_of(" \t\r\n"));
    } else {
        return;
    }
    // Drops a leading backquote or bracket together with the last character, which is taken to be
    // the closing one.
    if (table.size() > 1 && (table.front() == '`' || table.front() == '[') )
        table = table.substr(1, table.size() - 2);
    if (!table.empty())
        DelCachedQueries(table);
}
