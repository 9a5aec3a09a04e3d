/*
 * Sends the local catalogue to the server: articles with their barcodes and variations, then
 * cards, taking each row whose change mark is at or after the configuration's MurvexUpdate and
 * each row that has no mark yet. MURVEXSENDDATA asks the user, opens the client and calls
 * SendUpdate, which runs DoSendUpdate inside the registered progress window when there is one.
 * DoSendUpdate drives an Upload through run. run reads the server and local times first, empties
 * the user's server articles on a full upload, uploads articles then cards, and only then stores
 * the local start time as the new MurvexUpdate. Server and local SQL failures are thrown as
 * ErrorObject and caught only by SendUpdate.
 */
#include "serverlink/CatalogueUpload.h"

#include "common/CallByName.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "common/Ansi.h"
#include "common/Dates.h"

#include <chrono>
#include <cmath>
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexConnection.h"
#include "serverlink/ServerSchema.h"

namespace W = CatalogueUploadWords;

namespace {

// The article's columns in the order each row is read and written; uploadArticles,
// localArticleColumns and the index of Baja all depend on this order and on these sizes.
const char *const articleTexts1[] = {"CBarras", "Nombre", "Descripcion", "Familia"};
const char *const articlePrices[] = {"Precio1", "Precio2", "Precio3", "Precio4", "Precio5",
                                     "Dto1",    "Dto2",    "Dto3",    "Dto4",    "Dto5"};
const char *const articleTexts2[] = {"TipoIva", "IvaIncluido", "CStock", "Ubicacion", "Temporada", "Baja"};
const char *const articleQuantities[] = {"Stock",       "StockPenC", "StockPenV", "StockPenT", "StockRes",
                                         "Existencias", "Beneficio", "Margen",    "PMC",       "Costo"};
const char *const articleTexts3[] = {"Proveedor", "RefProveedor"};

// Backtick-quotes a server table name; the names passed here are ServerSchema constants.
std::string table(const char *name)
{
    return std::string("`") + name + "`";
}

// A value that is not text, such as nil or a number, goes out as the empty literal ''; length is
// handed to STRWEB with the text.
std::string text(const Value &value, int length = 0)
{
    std::string literal(1, '\'');
    literal.append(STRWEB(value.isText() ? value.text() : std::string(), length)).append(1, '\'');
    return literal;
}

std::string number(const Value &value)
{
    return serverNumber(value.number());
}

// Rounds to four decimals before formatting: 1.23456 becomes 12345.6, rounds to 12346 and goes out
// as 1.2346.
std::string number4(const Value &value)
{
    return serverNumber(std::round(value.number() * 10000) / 10000);
}

// Each name is appended as ", `Name`", so the list must already start with a column.
template <size_t N>
void appendNames(std::string &list, const char *const (&names)[N])
{
    for (const char *name : names)
        list.append(", `").append(name).append("`");
}

// The local columns of an article in the order of the server row, from CBarras to RefProveedor.
std::string localArticleColumns(const char *prefix)
{
    std::string list;
    // With prefix "t." this gives ", t.CBarras, t.Nombre, ...", and the leading comma lets it
    // follow s.Borrado in changedRows.
    const auto add = [&](const auto &names) {
        for (const char *name : names)
            list.append(", ").append(prefix).append(name);
    };
    add(articleTexts1);
    add(articlePrices);
    add(articleTexts2);
    add(articleQuantities);
    add(articleTexts3);
    return list;
}

// One upload holds the client, the local database, the progress callbacks and the times of this
// run; run is its only entry and sets the times before any row is built.
class Upload
{
public:
    // m_user is the user id already formatted for server SQL and pasted into every statement.
    Upload(TMurvexDataSource &client, TDataSource &db, const UploadProgress &progress)
        : m_client(client), m_db(db), m_progress(progress), m_user(serverNumber(double(client.nIdUser)))
    {
    }

    void run(bool full)
    {
        const auto clock = std::chrono::steady_clock::now();
        // The same call that send makes, but a failure here is not thrown.
        ExecuteBatch(m_client);
        // Every server row written by this run carries this server time in LastUpdate.
        const Value stamp = m_client.QueryValue("SELECT NOW()");
        m_serverTime = stamp.isTimestamp() ? timestampToSql(stamp.timestamp()) : stamp.text();
        // Local changes are stamped by the local clock, so the bound of the next upload is
        // the local time this one started; the server's clock stamps only the server rows.
        const Timestamp started = now();
        m_localTime = timestampToSql(started);
        // Rows marked as uploaded get a time one second before the start, below the next upload's
        // bound: a start at 10:00:00 gives marks at 09:59:59, and the next run's LastUpdate >=
        // 10:00:00 leaves them out.
        m_uploadedMark = timestampToSql(Timestamp{started.msec - 1000});
        const Value last = m_db.QueryValue("SELECT MurvexUpdate FROM Config LIMIT 1");
        // A missing MurvexUpdate gives an empty bound.
        std::string bound = last.isTimestamp() ? timestampToSql(last.timestamp()) : last.isText() ? last.text() : "";
        if (full) {
            // The change marks of deleted rows mean nothing once the server copy is gone.
            localExecute("DELETE FROM Sincronizar WHERE Tabla = ? AND Borrado = ?", {W::articlesTable, W::deletedMark});
            localExecute("DELETE FROM Sincronizar WHERE Tabla = ? AND Borrado = ?", {W::cardsTable, W::deletedMark});
            // The shop's stock rows stay: this upload has none to send in their place.
            std::vector<std::string> emptying;
            // Empties the user's server articles, barcodes and variations and leaves one article
            // row with an empty code, stamped with the server time; server cards are not emptied
            // here.
            for (const char *name : {ServerSchema::Articles, ServerSchema::Barcodes, ServerSchema::Variations})
                emptying.push_back("DELETE FROM " + table(name) + " WHERE `IdUser` = " + m_user);
            emptying.push_back("INSERT INTO " + table(ServerSchema::Articles) +
                               " (`IdUser`, `Codigo`, `LastUpdate`) VALUES (" + m_user + ", '', '" + m_serverTime +
                               "')");
            batchGroup(emptying);
            // The emptying is sent before any article row is queued, so it cannot remove rows of
            // this upload.
            send();
            bound.clear();
        }
        uploadArticles(bound);
        uploadCards(bound);
        // Stored only after both uploads have returned; a thrown error keeps the old MurvexUpdate,
        // so the same rows are chosen again on the next upload.
        localExecute("UPDATE Config SET MurvexUpdate = ?", {m_localTime});
        // The company object is refreshed only when this database is the open company's ODB.
        if (OEMPRESA && ODB.get() == &m_db)
            OEMPRESA->Refresh();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock);
        debugLog("Catálogo enviado en "_ansi + std::to_string(elapsed.count()) + " ms");
    }

private:
    void batch(const std::string &statement)
    {
        if (!ExecuteBatch(m_client, statement))
            throw ErrorObject("WEBDB", 0, m_client.cLastError, statement);
    }
    // The error names only the first statement of the group.
    void batchGroup(const std::vector<std::string> &statements)
    {
        if (!ExecuteBatchGroup(m_client, statements))
            throw ErrorObject("WEBDB", 0, m_client.cLastError, statements.empty() ? "" : statements.front());
    }
    void send()
    {
        if (!ExecuteBatch(m_client))
            throw ErrorObject("WEBDB", 0, m_client.cLastError, "ExecuteBatch");
    }
    void localExecute(const std::string &sql, const Params &params = {})
    {
        if (!m_db.Execute(sql, params))
            throw ErrorObject("SQLITE", 0, m_db.cLastError, sql);
    }
    // Without an isOpen callback the upload always goes on and cannot be cancelled.
    bool open() const { return !m_progress.isOpen || m_progress.isOpen(); }

    // Rows changed since the bound: {code, mark time, deleted mark, article columns...};
    // a row of a deleted article has none of the article's columns.
    Rows changedRows(const char *tableName, const std::string &columns, const std::string &bound)
    {
        // The first part takes marks at or after the bound, and its LEFT JOIN keeps marks of
        // deleted articles, whose columns come back NULL. The second part takes table rows with no
        // mark at all, with NULL time and deleted mark, which the callers read as never uploaded.
        // tableName is both the local table and the Tabla value in Sincronizar.
        const std::string sql =
            "SELECT s.Clave, s.LastUpdate, s.Borrado" + columns + " FROM Sincronizar s LEFT JOIN " + tableName +
            " t ON t.Codigo = s.Clave WHERE s.Tabla = ? AND s.LastUpdate >= ?"
            " UNION ALL SELECT t.Codigo, NULL, NULL" + columns + " FROM " + tableName +
            " t WHERE NOT EXISTS (SELECT 1 FROM Sincronizar s WHERE s.Tabla = ? AND s.Clave = t.Codigo)";
        return m_db.QueryArray(sql, {tableName, bound, tableName});
    }

    void markUploaded(const char *tableName, const std::string &code)
    {
        // Writes a mark with an empty Borrado and m_uploadedMark, so the row now has a mark that
        // the next upload does not pick as a change.
        localExecute("INSERT OR REPLACE INTO Sincronizar(Tabla, Clave, Borrado, LastUpdate) VALUES(?, ?, '', ?)",
                     {tableName, code, m_uploadedMark});
    }

    void uploadArticles(const std::string &bound)
    {
        const Rows rows = changedRows(W::articlesTable, localArticleColumns("t."), bound);
        // The total counts every selected row, including those skipped below.
        if (m_progress.start)
            m_progress.start(int(rows.size()));
        else
            debugLog("Artículos a enviar: "_ansi + std::to_string(rows.size()));
        std::string names = "`IdUser`, `Codigo`";
        appendNames(names, articleTexts1);
        appendNames(names, articlePrices);
        appendNames(names, articleTexts2);
        appendNames(names, articleQuantities);
        appendNames(names, articleTexts3);
        names += ", `LastUpdate`, `DeleteReg`";
        int record = 0;
        for (const Row &row : rows) {
            if (!open())
                break;
            // Progress is reported every progressStep rows, and skipped rows count toward it.
            if (++record % W::progressStep == 0 && m_progress.step)
                m_progress.step(record);
            const std::string code = row[0].text();
            const bool neverUploaded = row[1].isNil() || row[1].isEmpty();
            const bool deleted = row[2].text() == W::deletedMark;
            size_t at = 3;
            // Baja sits at 3 + 4 + 10 + 5 = 22: after the code, time and deleted mark come the
            // first texts, the prices, and the five texts before Baja.
            const Value baja = row[3 + std::size(articleTexts1) + std::size(articlePrices) + 5];
            // A discontinued article that was never sent is skipped and gets no mark, so it is
            // examined again on every upload.
            if (neverUploaded && baja.text() == W::discontinuedMark)
                continue;
            std::string values = m_user + ", " + text(code, 20);
            for (size_t i = 0; i < std::size(articleTexts1); ++i)
                values += ", " + text(row[at++]);
            for (size_t i = 0; i < std::size(articlePrices); ++i)
                values += ", " + number4(row[at++]);
            for (size_t i = 0; i < std::size(articleTexts2); ++i)
                values += ", " + text(row[at++]);
            for (size_t i = 0; i < std::size(articleQuantities); ++i)
                values += ", " + number4(row[at++]);
            for (size_t i = 0; i < std::size(articleTexts3); ++i)
                values += ", " + text(row[at++]);
            // The values follow the order of names: user, code, the five column groups, then the
            // server time and DeleteReg, which holds ServerWords::DeleteMark for a deleted article
            // and '' otherwise.
            values += ", '" + m_serverTime + "', " + text(deleted ? Value(ServerWords::DeleteMark) : Value(""));
            // The server keeps exactly the local rows: the old ones go first. The article's
            // statements travel in one batch, so a batch sent twice leaves the same rows.
            std::vector<std::string> group;
            group.push_back("REPLACE INTO " + table(ServerSchema::Articles) + " (" + names + ") VALUES (" + values +
                            ")");
            const std::string ofArticle = " WHERE `IdUser` = " + m_user + " AND `Articulo` = " + text(code, 20);
            group.push_back("DELETE FROM " + table(ServerSchema::Barcodes) + ofArticle);
            group.push_back("DELETE FROM " + table(ServerSchema::Variations) + ofArticle);
            // A deleted article keeps only its replaced row with the delete mark; its server
            // barcodes and variations are removed and none are inserted.
            if (!deleted) {
                for (const Row &barcode :
                     m_db.QueryArray("SELECT NLinea, CBarras FROM CodBarras WHERE Articulo = ? ORDER BY NLinea", {code}))
                    group.push_back("INSERT INTO " + table(ServerSchema::Barcodes) +
                          " (`IdUser`, `Articulo`, `NLinea`, `CBarras`, `LastUpdate`) VALUES (" + m_user + ", " +
                          text(code, 20) + ", " + number(barcode[0]) + ", " + text(barcode[1], 20) + ", '" +
                          m_serverTime + "')");
                for (const Row &v : m_db.QueryArray("SELECT NLinea, Variacion, Nombre, CBarras, Precio, Stock, StockRes"
                                                    " FROM Variaciones WHERE Articulo = ? ORDER BY NLinea",
                                                    {code}))
                    group.push_back("INSERT INTO " + table(ServerSchema::Variations) +
                          " (`IdUser`, `Articulo`, `NLinea`, `Variacion`, `Nombre`, `CBarras`, `Precio`, `Stock`,"
                          " `StockRes`, `LastUpdate`) VALUES (" +
                          m_user + ", " + text(code, 20) + ", " + number(v[0]) + ", " + text(v[1], 20) + ", " +
                          text(v[2], 50) + ", " + text(v[3], 20) + ", " + number4(v[4]) + ", " + number4(v[5]) + ", " +
                          number4(v[6]) + ", '" + m_serverTime + "')");
            }
            batchGroup(group);
            // Only rows that had no mark get one, and it is written after the group has been
            // queued.
            if (neverUploaded)
                markUploaded(W::articlesTable, code);
        }
        // Sends whatever is still queued, even after a cancel.
        send();
    }

    void uploadCards(const std::string &bound)
    {
        // Cards have no progress reporting and no discontinued check; the code, name and card go
        // out with lengths 6, 40 and 20.
        for (const Row &row : changedRows(W::cardsTable, ", t.Nombre, t.Tarjeta", bound)) {
            if (!open())
                break;
            const std::string code = row[0].text();
            const bool deleted = row[2].text() == W::deletedMark;
            batch("REPLACE INTO " + table(ServerSchema::Cards) +
                  " (`IdUser`, `Codigo`, `Nombre`, `Tarjeta`, `LastUpdate`, `DeleteReg`) VALUES (" + m_user + ", " +
                  text(code, 6) + ", " + text(row[3], 40) + ", " + text(row[4], 20) + ", '" + m_serverTime + "', " +
                  text(deleted ? Value(ServerWords::DeleteMark) : Value("")) + ")");
            if (row[1].isNil() || row[1].isEmpty())
                markUploaded(W::cardsTable, code);
        }
        send();
    }

    TMurvexDataSource &m_client;
    TDataSource &m_db;
    const UploadProgress &m_progress;
    std::string m_user;
    std::string m_serverTime;
    std::string m_localTime;
    std::string m_uploadedMark;
};

}  // namespace

// Errors are not caught here and reach the caller as ErrorObject.
void DoSendUpdate(TMurvexDataSource &client, TDataSource &companyDb, bool full, const UploadProgress &progress)
{
    Upload(client, companyDb, progress).run(full);
}

bool SendUpdate(TMurvexDataSource &client, bool full)
{
    if (!ODB)
        return false;
    try {
        // When the progress window is registered, the upload runs inside its callback, and done
        // tells whether it ran to the end.
        if (FUNCEXISTS(W::progressWindow)) {
            bool done = false;
            const Callback action = [&](const Arguments &arguments) {
                UploadProgress progress;
                const Value reporter = arguments.empty() ? Value() : arguments[0];
                // The reporter receives "start" with the total, "step" with the record count, and
                // "open", whose logical answer decides whether the upload goes on; without a
                // callback argument there is neither progress nor cancel.
                if (reporter.isCallback()) {
                    progress.start = [reporter](int total) { reporter.call({"start", total}); };
                    progress.step = [reporter](int record) { reporter.call({"step", record}); };
                    progress.isOpen = [reporter] { return reporter.call({"open"}).logical(); };
                }
                DoSendUpdate(client, *ODB, full, progress);
                done = true;
                return Value();
            };
            FUNCEXECUTE(W::progressWindow, {W::progressTitle, W::progressText, action});
            // done stays false when the window did not run the action through to its end.
            return done;
        }
        DoSendUpdate(client, *ODB, full);
        return true;
    } catch (const ErrorObject &error) {
        // An ErrorObject that reaches this point is only logged, and the caller sees false.
        debugLog("No se ha podido enviar el catálogo: "_ansi + error.description);
        return false;
    }
}

bool MURVEXSENDDATA(bool full, const std::function<bool(const std::string &question)> &ask)
{
    // Nothing is asked when there is no ready company database.
    if (!ODB || !ODB->Ready())
        return false;
    const std::string question = full ? "Se va a enviar el catálogo completo al servidor de Murvex.\r"
                                        "Todos los terminales lo recargarán entero.\r\r¿Desea continuar?"_ansi
                                      : "¿Desea enviar los cambios del catálogo al servidor de Murvex?"_ansi;
    // Without an asker, or when the answer is no, nothing is sent.
    if (!ask || !ask(question))
        return false;
    const auto client = OPENMURVEX();
    const MurvexClientCloser closer(client);
    // A client that failed to open gives false without calling SendUpdate.
    return client && SendUpdate(*client, full);
}

Rows GetStocks(TMurvexDataSource &client, const std::string &article)
{
    // An empty article code gives no rows without querying the server.
    if (article.empty())
        return {};
    // Returns the user's stock rows for the article per shop and variation, leaving out rows with
    // the delete mark; the code is converted to UTF-8 and passed through StrSql before it goes
    // inside the quotes.
    return client.QueryArray("SELECT `Tienda`, `Variacion`, `Stock`, `StockPenC`, `StockPenV`, `StockPenT`, "
                             "`StockRes`, `Existencias` FROM " +
                             table(ServerSchema::Stocks) + " WHERE `IdUser` = " +
                             serverNumber(double(client.nIdUser)) + " AND `Articulo` = '" +
                             client.StrSql(ansiToUtf8(article)) + "' AND (`DeleteReg` IS NULL OR `DeleteReg` <> '" +
                             ServerWords::DeleteMark + "') ORDER BY `Tienda`, `Variacion`");
}
