#pragma once
// Sending statements to the scanner server in batches, and uploading one captured
// document (header and lines) into the server's document tables.
//
//   auto client = OPENMURVEX();
//   PendingDocumentSend sent;
//   if (client)
//       sent = SendPendingDocument(*client, *ODB, murvexStation(*ODB), nDoc, cTipo, dFecha, cHora, cVendedor, lines);
//   CLOSEMURVEX(client);
#include "common/Value.h"
#include "data/CaptureLineColumns.h"
#include "serverlink/MurvexDataSource.h"

#include <optional>
#include <string>
#include <vector>

class TDataSource;

namespace DocumentUpload {
// A buffer that already holds more than this many characters is sent before the next
// statement is appended.
inline constexpr size_t BatchLimit = 65536;
// Statements per request of MurvexBulkExecute.
inline constexpr size_t BulkGroup = 100;
// Quantities, prices and amounts above this are sent as this.
inline constexpr double NumberCap = 999999;
// Uploads tried before giving up (each attempt deletes the server copy first).
inline constexpr int Attempts = 4;
}  // namespace DocumentUpload

// The columns of a document line as the upload sends them, in the order of its rows: the
// capture's SentLines reads them with this choice, and the server's insert names them.
inline constexpr LineColumns sentLineColumns{LineColumn::NLinea,    LineColumn::Fecha,    LineColumn::Hora,
                                             LineColumn::Articulo,  LineColumn::CBarras,  LineColumn::Cantidad,
                                             LineColumn::Precio,    LineColumn::Importe,  LineColumn::Estado,
                                             LineColumn::Variacion, LineColumn::FechaIni, LineColumn::HoraIni,
                                             LineColumn::StockIni};

// The positions (0-based) of those values in a row, by name.
enum DocumentLineField : int {
    LineNLinea = int(sentLineColumns.at(LineColumn::NLinea)),
    LineFecha = int(sentLineColumns.at(LineColumn::Fecha)),
    LineHora = int(sentLineColumns.at(LineColumn::Hora)),
    LineArticulo = int(sentLineColumns.at(LineColumn::Articulo)),
    LineCBarras = int(sentLineColumns.at(LineColumn::CBarras)),
    LineCantidad = int(sentLineColumns.at(LineColumn::Cantidad)),
    LinePrecio = int(sentLineColumns.at(LineColumn::Precio)),
    LineImporte = int(sentLineColumns.at(LineColumn::Importe)),
    LineEstado = int(sentLineColumns.at(LineColumn::Estado)),
    LineVariacion = int(sentLineColumns.at(LineColumn::Variacion)),
    LineFechaIni = int(sentLineColumns.at(LineColumn::FechaIni)),
    LineHoraIni = int(sentLineColumns.at(LineColumn::HoraIni)),
    LineStockIni = int(sentLineColumns.at(LineColumn::StockIni)),
    LineFieldCount = int(sentLineColumns.size())
};

// Where a document comes from: IdScanner and Tienda of the configuration record.
struct MurvexStation
{
    double idScanner = 0;
    std::string tienda;
};

// IdScanner and Tienda of the configuration record of a local company database.
MurvexStation murvexStation(TDataSource &companyDb);

// With a statement: sends the buffer first when it already holds more than
// DocumentUpload::BatchLimit characters, then appends the statement, the batch separator
// and the line end. Without one: sends the buffer. The buffer (client.cBatchData) is
// emptied only by a successful send, so a failed one keeps every statement. Errors are
// raised by the client. False when a send failed without raising.
bool ExecuteBatch(TMurvexDataSource &client, const std::string &statement);
bool ExecuteBatch(TMurvexDataSource &client);
// The statements as one group that no batch cuts: the buffer is sent first when it already
// holds more than DocumentUpload::BatchLimit characters, then every statement is appended.
// A batch made of whole groups, each deleting the rows it then inserts, can run on the
// server twice (an answer lost after the batch ran) and leave the same rows.
bool ExecuteBatchGroup(TMurvexDataSource &client, const std::vector<std::string> &group);

// The statements, each followed by the batch separator, in groups of
// DocumentUpload::BulkGroup, one batch request per group, stopping at the first failed
// group. None when the client is not ready or the list is empty; otherwise whether every
// group went through.
std::optional<bool> MurvexBulkExecute(TMurvexDataSource &client, const std::vector<std::string> &statements);

// What became of a document's upload.
struct DocumentSend
{
    enum Outcome {
        NotSent,
        Sent,
        // The server holds another document under this number for this user and scanner
        // (another device that shares the scanner number, or a copy of this device's data
        // folder): nothing was sent or deleted.
        NumberTaken
    };
    Outcome outcome = NotSent;
    explicit operator bool() const { return outcome == Sent; }
};

// Uploads a document: unless the server holds another document under its key (see
// DocumentSend::NumberTaken; any header under another send id), deletes the server copy
// under the send id, inserts the header with the send id and checks that the server holds it,
// sends the lines and a closing line in batches and checks that the server counts more lines
// than given; tried DocumentUpload::Attempts times. sendId: the document's own, which names
// its copy on the server (see SendPendingDocument for a pending document's). lines: rows of the 13 values of DocumentLineField. Sent when the server holds
// the whole document; NotSent after the last attempt or at the first raised error (never
// raised from here), with none of its statements left in the client's buffer. NotSent at
// once, without a request, for a station whose scanner has no number (0): every device of
// a user would send under the same key.
DocumentSend SendDocument(TMurvexDataSource &client, const MurvexStation &station, const std::string &sendId,
                          double nDoc, const std::string &cTipo, Date dFecha, const std::string &cHora,
                          const std::string &cVendedor, const Rows &lines);

// Where the server's copy under a document's number stands for a send of it.
enum class ServerCopy {
    // Nothing of it is left under the number: the server held nothing there, or held this
    // document's copy, now deleted.
    Released,
    // The server holds another document under the number (or lines without a header): nothing
    // was deleted.
    Taken,
    // The server holds this document as it became after the state this device holds (its
    // data folder restored from a backup made before that send, say): nothing may be sent,
    // the document is on the server.
    Later,
    // Not known (the server link failed, or the station or number cannot be sent): nothing
    // may be sent.
    Unknown
};
// Before a document is uploaded under a new send id: deletes its server copy when that is this
// document's own, the copy stored under sendId (the id the document holds, data/SendId.h), or
// a copy under another id whose contents are an earlier state of this document, or the same
// (OlderOwnCopy.h; lines: the document's lines, keptLines: those deleted since and the former
// states of edited ones, rows of DocumentLineField). Errors are not raised.
ServerCopy releaseOwnCopy(TMurvexDataSource &client, const MurvexStation &station, const std::string &sendId,
                          double nDoc, const std::string &cTipo, Date dFecha, const std::string &cHora,
                          const std::string &cVendedor, const Rows &lines, const Rows &keptLines);

// A pending document of the company database, sent: its server copy under its number is
// deleted when it is this document's own (releaseOwnCopy, which knows it from the document's
// send id and history wherever the data folder lies now), then the document draws a new send
// id and is uploaded under it. It moves first to a number free here and on the server
// (TMurvexModule::moveToFreeNumber) when the server holds another document under its number
// or cannot store its number; nothing of the other is deleted. nDoc: the number it carries
// afterwards. refusal: why it was not sent when the cause is not the server link's (its number is
// taken and it could not move off it: the texts below); the document stays pending. Nothing is
// sent when the server holds the document as it became after the state this device holds
// (ServerCopy::Later): the document is on the server (sent), alreadyOnServer.
struct PendingDocumentSend
{
    bool sent = false;
    int64_t nDoc = 0;
    std::string refusal;
    bool alreadyOnServer = false;
};
PendingDocumentSend SendPendingDocument(TMurvexDataSource &client, TDataSource &companyDb,
                                        const MurvexStation &station, int64_t nDoc, const std::string &cTipo,
                                        Date dFecha, const std::string &cHora, const std::string &cVendedor,
                                        const Rows &lines);

// Why a pending document whose number another document holds on the server was not sent (its
// refusal), where nDoc is the number it keeps: no number is free for it; another device took each
// free number it moved to while it was sent; or this device's database refused the move.
std::string noFreeNumberText(int64_t nDoc);
std::string takenAtEveryMoveText(int64_t nDoc);
std::string notMovedText(int64_t nDoc);

// The highest document number the server holds for the client's user and this scanner
// (headers or lines); 0 when none.
double highestServerDocument(TMurvexDataSource &client, double idScanner);

// The first number at or after `from` under which the server holds nothing for the client's
// user and this scanner (above the document column's end when it holds every one up to
// there). Raises the server's errors.
int64_t firstFreeOnServer(TMurvexDataSource &client, double idScanner, int64_t from);

// At the first connection after the open company's database was made or rebuilt: raises
// its document numbering above the server's highest for this user and scanner. Nothing
// while the scanner has no number (sending waits for one). Errors are not raised.
void alignDocumentNumbering(TMurvexDataSource &client);

// A number for the server's SQL: decimal, no blanks, the decimals the value carries (the
// common number text). Infinity and NaN are refused with ErrorObject.
std::string serverNumber(double value);
