#include "serverlink/CatalogueUpdate.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/TimeProcs.h"
#include "common/WorkBesideEventLoop.h"
#include "data/SQLiteDataSource.h"
#include "serverlink/DatasetPrefetch.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerWords.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

const char *const WaitText = "Actualizando el catálogo del servidor..."_ansi;

// How a server value goes into the local database.
enum class Kind { Utf8Text, Text, Number, Number4, Stamp };

struct Column
{
    const char *name;
    Kind kind;
};

// The article columns in the order the server query returns them; DeleteReg follows Codigo
// there and is not stored.
const Column articleColumns[] = {
    {"Codigo", Kind::Utf8Text},     {"CBarras", Kind::Utf8Text},   {"Nombre", Kind::Utf8Text},
    {"Descripcion", Kind::Utf8Text}, {"Familia", Kind::Text},       {"Precio1", Kind::Number},
    {"Precio2", Kind::Number},      {"Precio3", Kind::Number},     {"Precio4", Kind::Number},
    {"Precio5", Kind::Number},      {"Dto1", Kind::Number},        {"Dto2", Kind::Number},
    {"Dto3", Kind::Number},         {"Dto4", Kind::Number},        {"Dto5", Kind::Number},
    {"TipoIva", Kind::Text},        {"IvaIncluido", Kind::Text},   {"CStock", Kind::Text},
    {"Ubicacion", Kind::Utf8Text},  {"Temporada", Kind::Utf8Text}, {"Baja", Kind::Text},
    {"Stock", Kind::Number},        {"StockPenC", Kind::Number},   {"StockPenV", Kind::Number},
    {"StockPenT", Kind::Number},    {"StockRes", Kind::Number},    {"Existencias", Kind::Number},
    {"Beneficio", Kind::Number},    {"Margen", Kind::Number},      {"PMC", Kind::Number},
    {"Costo", Kind::Number},        {"Proveedor", Kind::Utf8Text}, {"RefProveedor", Kind::Utf8Text},
    {"LastUpdate", Kind::Stamp},
};
// The quantities that the store's own stock row replaces when there is one.
const char *const storeQuantities[] = {"Stock", "StockPenC", "StockPenV", "StockPenT", "StockRes", "Existencias"};

const Column barcodeColumns[] = {{"Articulo", Kind::Utf8Text}, {"NLinea", Kind::Number}, {"CBarras", Kind::Utf8Text}};
const Column variationColumns[] = {
    {"Articulo", Kind::Utf8Text}, {"NLinea", Kind::Number},    {"Variacion", Kind::Utf8Text},
    {"Nombre", Kind::Utf8Text},   {"CBarras", Kind::Utf8Text}, {"Precio", Kind::Number4},
    {"Stock", Kind::Number4},     {"StockRes", Kind::Number4},
};
// Cards as the server query returns them; DeleteReg is the second column.
const Column cardColumns[] = {{"Codigo", Kind::Text}, {"Nombre", Kind::Utf8Text}, {"Tarjeta", Kind::Utf8Text}};

bool isAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The server value made the value stored locally, in place: a text that stays as it is is
// neither copied nor moved (a catalogue download stores a few million of them).
void toLocal(Value &value, Kind kind)
{
    switch (kind) {
    case Kind::Utf8Text:
        if (!value.isText())
            value = std::string();
        else if (!isAscii(value.textRef()))
            value = utf8ToAnsi(value.textRef());
        return;
    case Kind::Text:
        if (!value.isText())
            value = std::string();
        return;
    case Kind::Number:
        if (!value.isNumber())
            value = value.number();
        return;
    case Kind::Number4:
        value = std::round(value.number() * 10000) / 10000;
        return;
    case Kind::Stamp:
        if (value.isTimestamp())
            value = timestampToSql(value.timestamp());
        else if (value.isDate() && !value.date().isEmpty())
            value = timestampToSql(makeTimestamp(value.date()));
        else
            value = Value();
        return;
    }
}

template <size_t N>
std::string columnList(const Column (&columns)[N], const char *prefix = "")
{
    std::string list;
    for (const Column &column : columns)
        list += (list.empty() ? "" : ", ") + std::string(prefix) + column.name;
    return list;
}

template <size_t N>
std::string placeholders(const Column (&)[N])
{
    std::string list;
    for (size_t i = 0; i < N; ++i)
        list += i ? ",?" : "?";
    return list;
}

bool isDeleteMark(const Value &value)
{
    return value.text() == ServerWords::DeleteMark;
}

bool isBlank(const std::string &text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

[[noreturn]] void badAnswer(const std::string &what)
{
    throw ErrorObject("WEBDB", 0,
                      "El servidor ha enviado un catálogo no válido ("_ansi + what +
                          "). No se ha cambiado nada; vuelva a intentarlo y, si se repite, avise al servicio "
                          "técnico."_ansi,
                      "GetUpdate");
}

// Every row of a page has the columns its query asks for; anything else is not an answer
// to that query.
void checkColumns(const Row &row, size_t columns, const char *set)
{
    if (row.size() != columns)
        badAnswer(std::string("fila de ") + set + " con " + std::to_string(row.size()) + " columnas en vez de " +
                  std::to_string(columns));
}

// An article or card code is a text; only the empty text is the reload marker or a row
// without a code, a code of blanks is not a code.
void checkCode(const Row &row, const char *set)
{
    if (!row[0].isText())
        badAnswer(std::string("código de "_ansi) + set + " que no es un texto");
    const std::string &code = row[0].textRef();
    if (!code.empty() && isBlank(code))
        badAnswer(std::string("código de "_ansi) + set + " en blanco");
}

// A local statement run once per row: prepared once on a SQLite source, otherwise run
// through the source with its values bound. A failure is raised even when the source
// does not raise its errors, so the download rolls back.
class LocalStatement
{
public:
    LocalStatement(TDataSource &db, std::string sql)
        : m_db(db), m_sqlite(dynamic_cast<TSQLiteDataSource *>(&db)), m_sql(std::move(sql))
    {
    }
    ~LocalStatement() { release(); }
    LocalStatement(const LocalStatement &) = delete;
    LocalStatement &operator=(const LocalStatement &) = delete;

    // Runs the statement with values, all but the one at skipped.
    void run(const Params &values, size_t skipped = size_t(-1))
    {
        if (!m_sqlite) {
            Params params = values;
            if (skipped < params.size())
                params.erase(params.begin() + std::ptrdiff_t(skipped));
            if (!m_db.Execute(m_sql, params))
                fail(0, m_db.cLastError);
            return;
        }
        if (!m_statement) {
            m_statement = m_sqlite->Prepare(m_sql);
            if (!m_statement)
                fail(0, m_db.cLastError);
        }
        if (!m_parameters)
            m_parameters = size_t(sqlite3_bind_parameter_count(m_statement));
        if (values.size() - (skipped < values.size() ? 1 : 0) != m_parameters)
            fail(SQLITE_RANGE, "parameter count");
        // Texts are bound where they are, without a copy: every parameter is bound again
        // before each step, and the step ends before run() returns, while values still live.
        for (size_t i = 0, parameter = 1; i < values.size(); ++i)
            if (i != skipped)
                bind(int(parameter++), values[i]);
        for (int waits = 0;; ++waits) {
            const int rc = sqlite3_step(m_statement);
            if (rc == SQLITE_DONE || rc == SQLITE_ROW)
                break;
            sqlite3_reset(m_statement);
            if ((rc & 0xFF) == SQLITE_BUSY && waits < TSQLiteDataSource::busyRetries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(TSQLiteDataSource::busyWaitMs));
                continue;
            }
            fail(rc & 0xFF, sqlite3_errmsg(m_sqlite->Handle()));
        }
        sqlite3_reset(m_statement);
    }

    // Finalizes the prepared statement (before statements that need none open).
    void release()
    {
        if (m_statement)
            m_sqlite->Finalize(m_statement);
        m_statement = nullptr;
    }

private:
    void bind(int index, const Value &value)
    {
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Text: {
            const std::string &text = value.textRef();
            rc = sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_STATIC);
            break;
        }
        case Value::Type::Number:
            rc = sqlite3_bind_double(m_statement, index, value.number());
            break;
        case Value::Type::Logical:
            rc = sqlite3_bind_int(m_statement, index, value.logical() ? 1 : 0);
            break;
        default:
            rc = sqlite3_bind_null(m_statement, index);
            break;
        }
        if (rc != SQLITE_OK)
            fail(rc, sqlite3_errmsg(m_sqlite->Handle()));
    }

    [[noreturn]] void fail(int code, const std::string &message)
    {
        m_db.NewError(message, code, m_sql);
        throw ErrorObject("SQLITE", code, message, m_sql);
    }

    TDataSource &m_db;
    TSQLiteDataSource *m_sqlite;
    std::string m_sql;
    sqlite3_stmt *m_statement = nullptr;
    size_t m_parameters = 0;
};

// The local statements of one download.
struct LocalCatalogue
{
    explicit LocalCatalogue(TDataSource &db)
        : storeArticle(db, "INSERT OR REPLACE INTO Articulos (" + columnList(articleColumns) + ") VALUES (" +
                               placeholders(articleColumns) + ")"),
          deleteArticle(db, "DELETE FROM Articulos WHERE Codigo = ?"),
          deleteArticleBarcodes(db, "DELETE FROM CodBarras WHERE Articulo = ?"),
          deleteArticleVariations(db, "DELETE FROM Variaciones WHERE Articulo = ?"),
          storeBarcode(db, "INSERT OR REPLACE INTO CodBarras (" + columnList(barcodeColumns) + ") VALUES (" +
                               placeholders(barcodeColumns) + ")"),
          storeVariation(db, "INSERT OR REPLACE INTO Variaciones (" + columnList(variationColumns) + ") VALUES (" +
                                 placeholders(variationColumns) + ")"),
          deleteCard(db, "DELETE FROM Tarjetas WHERE Codigo = ?"),
          storeCard(db, "INSERT OR REPLACE INTO Tarjetas (" + columnList(cardColumns) + ") VALUES (" +
                            placeholders(cardColumns) + ")")
    {
    }

    void release()
    {
        for (LocalStatement *statement : {&storeArticle, &deleteArticle, &deleteArticleBarcodes,
                                          &deleteArticleVariations, &storeBarcode, &storeVariation, &deleteCard,
                                          &storeCard})
            statement->release();
    }

    LocalStatement storeArticle, deleteArticle, deleteArticleBarcodes, deleteArticleVariations, storeBarcode,
        storeVariation, deleteCard, storeCard;
};

// Every page asks for PageRows rows at most; an answer with more is refused as it is read.
constexpr size_t PageLimit = size_t(CatalogueUpdate::PageRows);

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string quotedText(const std::string &text)
{
    return "'" + STRWEB(text) + "'";
}

std::string table(const char *name)
{
    return std::string("`") + name + "`";
}

// Changes made in the second of the bound are fetched again rather than missed: the bound
// is the server time taken before the previous download read anything.
// Pages follow the key: each page starts after the last key of the previous one (after is
// empty for the first page), so rows added on the server while a download runs cannot
// shift rows of the bound's range past a page boundary.
std::string articlePageSql(const std::string &tienda, int64_t user, const std::string &bound, const std::string &after)
{
    std::string select = "SELECT a.`Codigo`, a.`DeleteReg`";
    for (size_t i = 1; i < std::size(articleColumns); ++i) {
        const std::string name = articleColumns[i].name;
        bool fromStore = false;
        for (const char *quantity : storeQuantities)
            fromStore = fromStore || name == quantity;
        select += fromStore ? ", COALESCE(s.`" + name + "`, a.`" + name + "`) AS `" + name + "`"
                            : ", a.`" + name + "`";
    }
    const std::string userText = std::to_string(user);
    return select + " FROM " + table(ServerSchema::Articles) + " a LEFT JOIN " + table(ServerSchema::Stocks) +
           " s ON s.`IdUser` = a.`IdUser` AND s.`Articulo` = a.`Codigo` AND s.`Variacion` = '' AND s.`Tienda` = " +
           quotedText(tienda) + " AND (s.`DeleteReg` IS NULL OR s.`DeleteReg` <> " +
           quotedText(ServerWords::DeleteMark) + ") WHERE a.`IdUser` = " + userText + " AND (a.`LastUpdate` >= '" +
           bound + "' OR s.`LastUpdate` >= '" + bound + "')" + after + " ORDER BY a.`Codigo` LIMIT " +
           std::to_string(CatalogueUpdate::PageRows);
}

// Barcodes and variations come grouped by article, in a stable order, page by page.
std::string groupedPageSql(const char *tableName, const std::string &columns, const std::string &order,
                           int64_t user, const std::string &bound, const std::string &after)
{
    return "SELECT " + columns + " FROM " + table(tableName) + " WHERE `IdUser` = " + std::to_string(user) +
           " AND `LastUpdate` >= '" + bound + "'" + after + " ORDER BY " + order + " LIMIT " +
           std::to_string(CatalogueUpdate::PageRows);
}

// " AND (k1, k2) > (v1, v2)" for the key columns, from the server values of the last row
// of a page (texts as the server sent them, quoted for its SQL).
std::string afterKey(const XWebDataSource &client, const std::vector<std::string> &keyColumns, const Row &last)
{
    std::string columns, values;
    for (size_t i = 0; i < keyColumns.size() && i < last.size(); ++i) {
        columns += (i ? ", " : "") + keyColumns[i];
        values += i ? ", " : "";
        values += last[i].isNumber() ? serverNumber(last[i].number()) : "'" + client.StrSql(last[i].text()) + "'";
    }
    return " AND (" + columns + ") > (" + values + ")";
}

class Download
{
public:
    Download(TMurvexDataSource &client, TDataSource &db) : m_client(client), m_db(db), m_local(db), m_pages(client) {}

    void openWindow()
    {
        if (!FUNCEXISTS(CatalogueUpdate::WaitWindowFunction))
            return;
        const Value window = FUNCEXECUTE(CatalogueUpdate::WaitWindowFunction, {Value(WaitText)});
        m_window = std::dynamic_pointer_cast<CatalogueWaitWindow>(window.object());
    }

    bool windowOpen() const { return !m_window || m_window->IsOpen(); }

    void closeWindow()
    {
        if (m_window && m_window->IsOpen())
            m_window->Close();
    }

    void run(const std::function<void()> &refreshConfig)
    {
        const Row config = m_db.QueryRow("SELECT Tienda, MurvexUpdate FROM Config LIMIT 1");
        const std::string tienda = config.size() > 0 ? config[0].text() : std::string();
        const std::string bound = boundText(config.size() > 1 ? config[1] : Value());

        m_client.BeginTrans();
        m_clientOpen = true;
        beginLocal();
        const Timestamp serverTime = askServerTime();

        articles(tienda, bound);
        grouped(ServerSchema::Barcodes, "CodBarras", barcodeColumns, {"`Articulo`", "`NLinea`", "`CBarras`"}, bound,
                m_local.deleteArticleBarcodes, m_local.storeBarcode);
        grouped(ServerSchema::Variations, "Variaciones", variationColumns, {"`Articulo`", "`NLinea`"}, bound,
                m_local.deleteArticleVariations, m_local.storeVariation);
        cards(bound);

        const bool complete = windowOpen();
        if (!complete && m_fullReload) {
            // A reload stopped half-way would leave part of a catalogue: the old one stays.
            rollBack();
            return;
        }
        if (complete) {
            LocalStatement store(m_db, "UPDATE Config SET MurvexUpdate = ?");
            store.run({Value(timestampToSql(serverTime))});
        }
        m_local.release();
        m_clientOpen = false;
        m_client.CommitTrans();
        // No VACUUM after a full reload: it rewrites the whole file in one statement on the
        // window's thread, holding its event loop for longer the larger the database, and
        // the pages the reload freed were taken again by the rows it stored.
        commitLocal();
        if (complete && refreshConfig)
            refreshConfig();
    }

    // After an error: both transactions are dropped.
    void rollBack()
    {
        m_local.release();
        if (m_clientOpen)
            silentBlock([&] { m_client.RollBackTrans(); });
        m_clientOpen = false;
        if (m_localOpen)
            silentBlock([&] { m_db.RollBackTrans(); });
        m_localOpen = false;
    }

private:
    static std::string boundText(const Value &stored)
    {
        if (stored.isTimestamp())
            return timestampToSql(stored.timestamp());
        if (stored.isDate() && !stored.date().isEmpty())
            return timestampToSql(makeTimestamp(stored.date()));
        if (stored.isText() && !isBlank(stored.text())) {
            const Timestamp stamp = sqlToTimestamp(stored.text());
            if (stamp.msec != 0)
                return timestampToSql(stamp);
        }
        return "0000-00-00 00:00:00";
    }

    Timestamp askServerTime()
    {
        const Value time = m_client.QueryValue("SELECT NOW()");
        if (time.isTimestamp())
            return time.timestamp();
        if (time.isDate() && !time.date().isEmpty())
            return makeTimestamp(time.date());
        throw ErrorObject("WEBDB", 0, "El servidor no ha devuelto su hora.", "GetUpdate");
    }

    void beginLocal()
    {
        if (!m_db.BeginTrans())
            throw ErrorObject("SQLITE", 0, m_db.cLastError, "BEGIN");
        m_localOpen = true;
    }

    // The log of a download holds every page it changed: on a SQLite database it is copied
    // back into the file aside, not by the commit on the window's thread. The commit itself
    // runs on a helper thread while the window's events go on: it reads back and sums again
    // the frames that the download wrote before its end, which at a few hundred thousand
    // articles on a busy machine holds a thread for a quarter of a second. SQLite's commit is
    // one step either way: a crash meanwhile leaves the old catalogue or the whole new one.
    void commitLocal()
    {
        auto *sqlite = dynamic_cast<TSQLiteDataSource *>(&m_db);
        if (!(sqlite ? sqlite->CommitTransCopyingAside(runBesideEventLoop) : m_db.CommitTrans()))
            throw ErrorObject("SQLITE", 0, m_db.cLastError, "COMMIT");
        m_localOpen = false;
    }

    bool hasRows(const std::string &localTable)
    {
        Rows rows;
        if (!m_db.Execute("SELECT 1 FROM " + localTable + " LIMIT 1", {}, &rows))
            throw ErrorObject("SQLITE", 0, m_db.cLastError, "SELECT FROM " + localTable);
        return !rows.empty();
    }

    // Pending window messages, looked at every few milliseconds rather than at every row:
    // the window answers just as soon, and the rows do not wait on the event loop (a pass
    // of it costs more than storing a row).
    void stepRow()
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_eventsProcessed && now - *m_eventsProcessed < EventInterval)
            return;
        turnEventLoop();
    }

    void turnEventLoop()
    {
        m_eventsProcessed = std::chrono::steady_clock::now();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

    // The old catalogue is emptied inside the download's transaction: it stays in place
    // until the new one is complete and committed. It goes a slice of rows at a time, with
    // the window's events handled before each slice: one statement over a whole table
    // would hold the window for as long as the catalogue is large. A slice that takes
    // longer than SliceAim is halved, one far quicker grows back, up to ClearSliceRows
    // (a row costs more the larger the catalogue and the slower the disk). A cancel stops
    // it; the download then rolls the reload back.
    void fullReload()
    {
        m_fullReload = true;
        int rows = CatalogueUpdate::ClearSliceRows;
        for (const char *localTable : {"Articulos", "CodBarras", "Variaciones"}) {
            LocalStatement slice(m_db, std::string("DELETE FROM ") + localTable + " WHERE rowid IN (SELECT rowid FROM " +
                                           localTable + " ORDER BY rowid LIMIT ?)");
            while (windowOpen() && hasRows(localTable)) {
                turnEventLoop();
                const auto start = std::chrono::steady_clock::now();
                slice.run({Value(double(rows))});
                const auto took = std::chrono::steady_clock::now() - start;
                if (took > SliceAim)
                    rows = std::max(1, rows / 2);
                else if (took < SliceAim / 4)
                    rows = std::min(CatalogueUpdate::ClearSliceRows, rows * 2);
            }
        }
    }

    void articles(const std::string &tienda, const std::string &bound)
    {
        const auto start = std::chrono::steady_clock::now();
        m_pages.start(articlePageSql(tienda, m_client.nIdUser, bound, {}), PageLimit);
        for (int offset = 0;;) {
            Rows page = m_pages.take();
            debugLog("Catálogo: artículos desde "_ansi + std::to_string(offset) + ", " +
                     SEGUNDOS2LETRA(secondsSince(start)));
            for (const Row &row : page) {
                checkColumns(row, std::size(articleColumns) + 1, "artículos"_ansi);
                checkCode(row, "artículo"_ansi);
            }
            // The next page travels while this one is stored.
            const bool more = page.size() >= size_t(CatalogueUpdate::PageRows);
            if (more)
                m_pages.start(articlePageSql(tienda, m_client.nIdUser, bound,
                                             afterKey(m_client, {"a.`Codigo`"}, page.back())), PageLimit);
            size_t first = 0;
            if (!page.empty() && page.front()[0].text().empty()) {
                fullReload();
                first = 1;
            }
            for (size_t r = first; r < page.size() && windowOpen(); ++r) {
                stepRow();
                // Each row's memory goes as soon as it is stored: with the next page already
                // on its way, a page at a time stays in memory.
                Row row = std::move(page[r]);
                if (isDeleteMark(row[1])) {
                    toLocal(row[0], Kind::Utf8Text);
                    const Params code{row[0]};
                    m_local.deleteArticle.run(code);
                    m_local.deleteArticleBarcodes.run(code);
                    m_local.deleteArticleVariations.run(code);
                    continue;
                }
                if (row[0].text().empty())
                    continue;
                for (size_t c = 0; c < std::size(articleColumns); ++c)
                    toLocal(row[c == 0 ? 0 : c + 1], articleColumns[c].kind);
                // Stored as it stands, but for DeleteReg.
                m_local.storeArticle.run(row, 1);
            }
            offset += int(page.size());
            if (!more || !windowOpen())
                break;
        }
    }

    template <size_t N>
    void grouped(const char *tableName, const char *localTable, const Column (&columns)[N],
                 const std::vector<std::string> &key, const std::string &bound, LocalStatement &deleteOfArticle,
                 LocalStatement &store)
    {
        // The server sends an article's rows together: they replace the local ones, which
        // are deleted first. A table that is empty now (a first download, a full reload)
        // has nothing to replace.
        const bool replacing = hasRows(localTable);
        std::string serverColumns;
        for (const Column &column : columns)
            serverColumns += (serverColumns.empty() ? "`" : ", `") + std::string(column.name) + "`";
        std::string previousArticle;
        bool first = true;
        std::string order;
        for (const std::string &column : key)
            order += (order.empty() ? "" : ", ") + column;
        if (windowOpen())
            m_pages.start(groupedPageSql(tableName, serverColumns, order, m_client.nIdUser, bound, {}), PageLimit);
        while (windowOpen()) {
            Rows page = m_pages.take();
            for (const Row &row : page)
                checkColumns(row, N, tableName);
            const bool more = page.size() >= size_t(CatalogueUpdate::PageRows);
            if (more)
                m_pages.start(groupedPageSql(tableName, serverColumns, order, m_client.nIdUser, bound,
                                             afterKey(m_client, key, page.back())), PageLimit);
            for (size_t r = 0; r < page.size() && windowOpen(); ++r) {
                stepRow();
                // Each row's memory goes as soon as it is stored: with the next page already
                // on its way, a page at a time stays in memory.
                Row row = std::move(page[r]);
                for (size_t c = 0; c < N; ++c)
                    toLocal(row[c], columns[c].kind);
                const std::string &article = row[0].textRef();
                if (replacing && (first || article != previousArticle))
                    deleteOfArticle.run({row[0]});
                first = false;
                previousArticle = article;
                store.run(row);
            }
            if (!more)
                break;
        }
    }

    void cards(const std::string &bound)
    {
        const std::string columns = "`Codigo`, `DeleteReg`, `Nombre`, `Tarjeta`";
        if (windowOpen())
            m_pages.start(groupedPageSql(ServerSchema::Cards, columns, "`Codigo`", m_client.nIdUser, bound, {}),
                          PageLimit);
        while (windowOpen()) {
            Rows page = m_pages.take();
            for (const Row &row : page) {
                checkColumns(row, 4, "tarjetas");
                checkCode(row, "tarjeta");
            }
            const bool more = page.size() >= size_t(CatalogueUpdate::PageRows);
            if (more)
                m_pages.start(groupedPageSql(ServerSchema::Cards, columns, "`Codigo`", m_client.nIdUser, bound,
                                             afterKey(m_client, {"`Codigo`"}, page.back())), PageLimit);
            for (size_t r = 0; r < page.size() && windowOpen(); ++r) {
                stepRow();
                // Each row's memory goes as soon as it is stored: with the next page already
                // on its way, a page at a time stays in memory.
                Row row = std::move(page[r]);
                if (isDeleteMark(row[1])) {
                    toLocal(row[0], Kind::Text);
                    m_local.deleteCard.run({row[0]});
                    continue;
                }
                toLocal(row[0], cardColumns[0].kind);
                toLocal(row[2], cardColumns[1].kind);
                toLocal(row[3], cardColumns[2].kind);
                // Stored as it stands, but for DeleteReg.
                m_local.storeCard.run(row, 1);
            }
            if (!more)
                break;
        }
    }

    static constexpr std::chrono::milliseconds EventInterval{10};
    static constexpr std::chrono::milliseconds SliceAim{10};

    TMurvexDataSource &m_client;
    TDataSource &m_db;
    std::optional<std::chrono::steady_clock::time_point> m_eventsProcessed;
    LocalCatalogue m_local;
    DatasetPrefetch m_pages;
    std::shared_ptr<CatalogueWaitWindow> m_window;
    bool m_clientOpen = false;
    bool m_localOpen = false;
    bool m_fullReload = false;
};

}  // namespace

void GetUpdate(TMurvexDataSource &client, TDataSource &companyDb, const std::function<void()> &refreshConfig)
{
    const auto start = std::chrono::steady_clock::now();
    Download download(client, companyDb);
    download.openWindow();
    try {
        download.run(refreshConfig);
    } catch (...) {
        download.rollBack();
        download.closeWindow();
        debugLog("Catálogo: descarga interrumpida por un error, "_ansi + SEGUNDOS2LETRA(secondsSince(start)));
        throw;
    }
    download.closeWindow();
    debugLog("Catálogo: descarga terminada, "_ansi + SEGUNDOS2LETRA(secondsSince(start)));
}
