/*
 * Lets the operator import one document of a given type, either from the server or from a local
 * copy file written by an earlier import. GetDocument lists candidates (server headers for the
 * user, type and stores, or copies found by GetOldDocuments) and has the function named by
 * W::chooser pick one. For a server document, readServerCopy reads it, documentCopyText writes it
 * to a new file from CREATEUNIQUEFILE, and the callback receives it. If the callback accepts and
 * the server still holds the same copy, only the rows under that copy's send id are deleted.
 * LoadOldDocument reads the line fields of a copy back, in lineText's order.
 */
#include "serverlink/DocumentImport.h"

#include "common/Ansi.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/FirstFreeFile.h"
#include "common/FolderProcs.h"
#include "common/NumberText.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "common/RegularFileRead.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerSchema.h"

#include <QDir>
#include <QFile>

#include <fstream>
#include <sstream>

namespace W = DocumentImportWords;

namespace {

// The heading line is padded to this width, and the rule under it has the same width.
constexpr size_t copyWidth = 170;

std::string table(const char *name)
{
    return std::string("`") + name + "`";
}

std::string serverText(const std::string &text)
{
    std::string literal(1, '\'');
    literal.append(STRWEB(text)).append(1, '\'');
    return literal;
}

std::string copiesFolder()
{
    return ADDSLASH(programFolder(), '/') + W::copiesFolder;
}

// With no company open, the code is empty, so copy names and the listing prefix hold only the
// program name.
std::string companyCode()
{
    return OEMPRESA ? OEMPRESA->cCodigo : std::string();
}

// Logs only while a company is open; otherwise the text is dropped.
void companyLog(const std::string &text)
{
    if (OEMPRESA && OEMPRESA->lOpen)
        OEMPRESA->SaveLog(Value(text));
}

// Dates come from the server or from files as a date, a timestamp (its date part is kept) or text
// read as an SQL date.
Date asDate(const Value &value)
{
    if (value.isDate())
        return value.date();
    if (value.isTimestamp())
        return timestampDate(value.timestamp());
    return sqlToDate(value.text());
}

// A field of the copy: the separator can never occur inside it.
std::string field(std::string text)
{
    // Carriage returns and line feeds also become spaces, so each line of the copy stays one
    // record.
    for (char &c : text)
        if (c == W::separator || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Also cuts longer text: a 25-character article becomes its first 20 characters, and "ABC" at
// width 5 becomes "ABC  ".
std::string padRight(const std::string &text, size_t width)
{
    std::string out = field(text);
    out.resize(width, ' ');
    return out;
}

std::string amount(const Value &value)
{
    return STR(value.number(), 10, 2);
}

// Fields of a line of a document file (lineText, LoadOldDocument): the thirteen values of a
// sent line as the file format has them, whatever the upload sends besides. The format is
// fixed on purpose, so that the copies already written stay readable: a new column of the
// line is not written to them, and a line read back from a copy has it empty.
constexpr size_t oldDocumentFields = 13;

std::string lineText(const Row &line)
{
    // An index past the end of a short row gives an empty value, so every line still yields
    // thirteen fields.
    const auto at = [&](int index) { return size_t(index) < line.size() ? line[size_t(index)] : Value(); };
    // This order must match the f[0]..f[12] indexes in LoadOldDocument.
    const std::string parts[] = {
        STR(at(LineNLinea).number(), 8, 0),   DTOC(asDate(at(LineFecha))),  padRight(at(LineHora).text(), 5),
        padRight(at(LineArticulo).text(), 20), padRight(at(LineCBarras).text(), 20), amount(at(LineCantidad)),
        amount(at(LinePrecio)),               amount(at(LineImporte)),      padRight(at(LineEstado).text(), 20),
        padRight(at(LineVariacion).text(), 20), DTOC(asDate(at(LineFechaIni))), padRight(at(LineHoraIni).text(), 5),
        amount(at(LineStockIni)),
    };
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += W::separator;
        text += part;
    }
    return text;
}

std::string headingLine()
{
    // Each title is as wide as the field under it, for example eight characters over the
    // eight-wide line number.
    const std::string names[] = {"  NLinea", "Fecha     ", "Hora ", padRight("Articulo", 20), padRight("CBarras", 20),
                                 "  Cantidad", "    Precio", "   Importe", padRight("Estado", 20),
                                 padRight("Variacion", 20), "Fecha ini.", "H.ini", "Stock ini."};
    std::string text;
    for (const std::string &name : names) {
        if (!text.empty())
            text += W::separator;
        text += name;
    }
    text.resize(copyWidth, ' ');
    return text;
}

// Gives 17 digits, yyyymmddhhmmssmmm: 45296789 ms into the day gives 12, 34, 56 and 789, so the
// digits end in "123456789".
std::string timestampDigits(Timestamp stamp)
{
    const YMD d = dateParts(timestampDate(stamp));
    const int64_t ms = timestampMsecOfDay(stamp);
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%03d", d.year, d.month, d.day, int(ms / 3600000),
                  int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    return digits;
}

// True only when every byte was written and flushed; an existing file is truncated first.
bool writeFile(const std::string &path, const std::string &content)
{
    QFile file(toQt(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(content.data(), qint64(content.size())) == qint64(content.size());
    return file.flush() && written;
}

// A copy lies in the program folder, where a FIFO or a link to a device would block the
// program or fill its memory: only a regular file of a copy's size is read, whole or its
// first length bytes.
std::string readCopy(const std::string &path, size_t length = W::longestCopy)
{
    RegularFileRead read = readRegularFileStart(path, W::longestCopy, length);
    if (read.outcome == RegularFileRead::Outcome::Refused)
        debugLog(read.message);
    return std::move(read.bytes);
}

// CR, LF and CRLF each end a line, and empty lines in between are kept: "a\n\nb" gives {"a", "",
// "b"}, while "a\r\nb\n" gives {"a", "b"} with no trailing empty entry.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// n separators give n+1 trimmed fields, so an empty line still gives one empty field.
std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::string current;
    for (const char c : line) {
        if (c == W::separator) {
            fields.push_back(ALLTRIM(current));
            current.clear();
        } else {
            current += c;
        }
    }
    fields.push_back(ALLTRIM(current));
    return fields;
}

// The chooser gets the type's readable name and the rows as nested lists, and answers with a
// zero-based index. There is no choice when the function does not exist or the answer is not a
// number in [0, rows): with three rows, an answer of 3 gives none.
std::optional<size_t> choose(const std::string &type, const Rows &rows)
{
    if (!FUNCEXISTS(W::chooser))
        return std::nullopt;
    List list;
    for (const Row &row : rows)
        list.emplace_back(List(row.begin(), row.end()));
    std::vector<Value> arguments;
    arguments.emplace_back(documentTypeName(type));
    arguments.emplace_back(std::move(list));
    const Value chosen = FUNCEXECUTE(W::chooser, arguments);
    if (!chosen.isNumber() || chosen.number() < 0 || chosen.number() >= double(rows.size()))
        return std::nullopt;
    return size_t(chosen.number());
}

// Text values are converted from UTF-8 to ANSI; other values pass through unchanged.
Value fromServerText(const Value &value)
{
    return value.isText() ? Value(utf8ToAnsi(value.text())) : value;
}


// A document's copy on the server: its header (date, time, seller, send id: '' for none) and
// its lines, rows of the 13 line values. No header when the server holds none under the key.
struct ServerDocumentCopy
{
    Row header;
    Rows lines;
};

// The server's copy under the key; none when its lines could not be read whole
// (DocumentImportWords::reads). Server errors are raised.
std::optional<ServerDocumentCopy> readServerCopy(TMurvexDataSource &client, const std::string &key)
{
    ServerDocumentCopy copy;
    const Rows headers = client.QueryArray("SELECT `Fecha`, `Hora`, `Vendedor`, IFNULL(`" +
                                           std::string(ServerSchema::SendId) + "`, '') FROM " +
                                           table(ServerSchema::Headers) + " WHERE " + key);
    if (!headers.empty()) {
        copy.header = headers.front();
        for (Value &value : copy.header)
            value = fromServerText(value);
    }
    // The lines and then their count are read. A count equal to the rows read shows that no send
    // changed them in between; otherwise the read is tried again, W::reads times in all.
    for (int read = 0; read < W::reads; ++read) {
        copy.lines.clear();
        // The columns the upload sends, in its order: the rows are read by DocumentLineField.
        for (Row row : client.QueryArray("SELECT " + sentLineColumns.serverNames() + " FROM " +
                                         table(ServerSchema::Lines) + " WHERE " + key + " ORDER BY `NLinea`")) {
            for (Value &value : row)
                value = fromServerText(value);
            copy.lines.push_back(row);
        }
        const Value counted =
            client.QueryValue("SELECT COUNT(*) FROM " + table(ServerSchema::Lines) + " WHERE " + key, Value(0));
        if (counted.number() == double(copy.lines.size()))
            return copy;
    }
    return std::nullopt;
}

}  // namespace

// Type codes not listed are shown as they are.
std::string documentTypeName(const std::string &type)
{
    if (type == "IN")
        return "inventario o exposición"_ansi;
    if (type == "EN")
        return "entrada de almacén o traspaso"_ansi;
    if (type == "LR")
        return "lista de regalos";
    return type;
}

// GetOldDocuments reads the first three lines back at fixed columns, so these labels and widths
// and its offsets must change together. Lines without an article are left out and not counted, so
// the count line holds only the lines written.
std::string documentCopyText(double scanner, const std::string &type, double number, const Value &date,
                             const std::string &time, const std::string &seller, const Rows &lines)
{
    std::string text;
    const auto add = [&](const std::string &line) { text.append(line).append(W::lineEnd); };
    add(W::scannerLabel + numberToText(scanner));
    add(W::typeLabel + padRight(type, 2) + W::separator + numberToText(number));
    add(W::dateLabel + DTOC(asDate(date)) + W::separator + padRight(time, 5));
    add(W::sellerLabel + field(seller));
    add(headingLine());
    add(std::string(copyWidth, '-'));
    int written = 0;
    for (const Row &line : lines) {
        if (line.size() <= size_t(LineArticulo) || ALLTRIM(line[LineArticulo].text()).empty())
            continue;
        add(lineText(line));
        ++written;
    }
    add(W::countLabel + std::to_string(written));
    return text;
}

std::string CREATEUNIQUEFILE(const std::string &folder, const std::string &code)
{
    // Returns an empty name when the folder cannot be created.
    const std::string base = ADDSLASH(folder, '/');
    if (!RECURSEMAKEDIR(base))
        return {};
    Timestamp stamp = now();
    // On each retry the stamp moves on to the current time or at least one millisecond, so no two
    // attempts build the same name.
    return createFirstFreeFile(1000, [&](int attempt) {
        if (attempt > 0) {
            const Timestamp next = now();
            stamp = next.msec > stamp.msec ? next : Timestamp{stamp.msec + 1};
        }
        return base + SELFNAME() + code + timestampDigits(stamp) + W::extension;
    });
}

Rows GetOldDocuments(const std::string &type)
{
    Rows documents;
    const QDir folder(toQt(copiesFolder()));
    const std::string start = SELFNAME() + companyCode();
    // Name order is time order, because the timestamp digits follow the shared prefix.
    const QStringList files = folder.entryList({toQt(start) + "*" + toQt(W::extension)}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const std::string path = fromQt(folder.filePath(name));
        // Only the heading bytes are read: the three labelled lines are all that is needed here.
        const std::vector<std::string> lines = splitLines(readCopy(path, W::copyHeadingBytes));
        Value scanner, number, date;
        std::string fileType, time;
        for (size_t i = 0; i < lines.size() && i < 3; ++i) {
            const std::string &line = lines[i];
            if (line.rfind(W::scannerLabel, 0) == 0)
                scanner = VAL(line.substr(std::string_view(W::scannerLabel).size()));
            else if (line.rfind(W::typeLabel, 0) == 0 && line.size() >= 7) {
                // Fixed offsets written by documentCopyText: the two-character type at column 5
                // and the number after the separator at column 8.
                fileType = line.substr(5, 2);
                number = VAL(line.size() > 8 ? line.substr(8) : std::string());
            } else if (line.rfind(W::dateLabel, 0) == 0 && line.size() >= 17) {
                date = CTOD(line.substr(7, 10));
                time = line.size() > 18 ? ALLTRIM(line.substr(18, 5)) : std::string();
            }
        }
        if (fileType != type)
            continue;
        // The row matches the server's five columns (seller unknown, so empty), then the type,
        // with the path at index 6, where GetDocument reads it.
        documents.push_back({scanner, number, date, time, std::string(), fileType, path});
    }
    return documents;
}

Rows LoadOldDocument(const std::string &file)
{
    Rows rows;
    for (const std::string &line : splitLines(readCopy(file))) {
        // The header, heading, rule and count lines all read as 0, while each document line starts
        // with its line number.
        if (VAL(line) == 0)
            continue;
        const std::vector<std::string> f = splitFields(line);
        if (f.size() != oldDocumentFields)
            continue;
        // The file's fields in lineText's order; a column the file does not hold stays empty.
        Row row(LineFieldCount);
        row[LineNLinea] = VAL(f[0]);
        row[LineFecha] = CTOD(f[1]);
        row[LineHora] = f[2];
        row[LineArticulo] = f[3];
        row[LineCBarras] = f[4];
        row[LineCantidad] = VAL(f[5]);
        row[LinePrecio] = VAL(f[6]);
        row[LineImporte] = VAL(f[7]);
        row[LineEstado] = f[8];
        row[LineVariacion] = f[9];
        row[LineFechaIni] = CTOD(f[10]);
        row[LineHoraIni] = f[11];
        row[LineStockIni] = VAL(f[12]);
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows GetDocument(TMurvexDataSource &client, const std::string &type, const DocumentCallback &callback,
                 const DocumentImportOptions &options)
{
    std::vector<std::string> stores = options.stores;
    // Without stores in the options, the Tienda in Config filters the list; with none there
    // either, every store's documents are listed.
    if (stores.empty() && ODB) {
        const std::string tienda = ALLTRIM(ODB->QueryValue("SELECT Tienda FROM Config LIMIT 1").text());
        if (!tienda.empty())
            stores.push_back(tienda);
    }
    const std::string user = serverNumber(double(client.nIdUser));

    Rows documents;
    if (options.local) {
        documents = GetOldDocuments(type);
    } else {
        std::string sql = "SELECT `IdScanner`, `Numero`, `Fecha`, `Hora`, `Vendedor` FROM " +
                          table(ServerSchema::Headers) + " WHERE `IdUser` = " + user + " AND `Tipo` = " + serverText(type);
        if (!stores.empty()) {
            sql += " AND `Tienda` IN (";
            for (size_t i = 0; i < stores.size(); ++i)
                sql += (i ? ", " : "") + serverText(stores[i]);
            sql += ")";
        }
        for (Row row : client.QueryArray(sql + " ORDER BY `Fecha`, `Hora`, `IdScanner`, `Numero`")) {
            for (Value &value : row)
                value = fromServerText(value);
            documents.push_back(row);
        }
    }
    const std::optional<size_t> chosen = choose(type, documents);
    // Nothing is read or deleted when nothing was chosen or there is no callback.
    if (!chosen || !callback)
        return {};
    const Row &document = documents[*chosen];
    const double scanner = document[0].number(), number = document[1].number();
    Value date = document[2];
    std::string time = document[3].text(), seller = document[4].text();
    // Server numbers identify the document; the send id is added only when rows are deleted.
    const std::string key = "`IdUser` = " + user + " AND `IdScanner` = " + serverNumber(scanner) +
                            " AND `Numero` = " + serverNumber(number);

    if (options.local) {
        // A copy of an earlier import: the server's copy was deleted then, and whatever the
        // server holds under the number now is another upload, never deleted from here.
        Rows lines = LoadOldDocument(document[6].text());
        companyLog("Importado de la copia " + document[6].text());
        callback(date, time, seller, lines);
        return lines;
    }
    // The copy on the server when the operator accepts is the one imported and deleted: a kiosk
    // that sent the document again meanwhile (its answer lost the first time) replaced it by a
    // newer one, under another send id, which is read and offered in its turn.
    std::optional<ServerDocumentCopy> copy = readServerCopy(client, key);
    for (;;) {
        if (!copy) {
            debugLog("Documento " + numberToText(number) + " de " + numberToText(scanner) +
                     ": las líneas no se han podido leer completas"_ansi);
            return {};
        }
        if (copy->header.size() >= 4) {
            date = copy->header[0];
            time = copy->header[1].text();
            seller = copy->header[2].text();
        }
        const std::string text = documentCopyText(scanner, type, number, date, time, seller, copy->lines);
        companyLog("Documento " + numberToText(number) + " del terminal " + numberToText(scanner) + " leído"_ansi);
        // A copy is written for each server copy offered, even one the operator then declines.
        const std::string file = CREATEUNIQUEFILE(copiesFolder(), companyCode());
        if (!file.empty() && !writeFile(file, text))
            debugLog("No se ha podido escribir la copia " + file);
        // A false answer from the callback means the operator declined: the lines are returned and
        // the server keeps the document.
        if (!callback(date, time, seller, copy->lines))
            return copy->lines;
        std::optional<ServerDocumentCopy> now = readServerCopy(client, key);
        // Deletion happens only if the copy read again is identical, header and lines, to the one
        // handed to the callback.
        if (now && now->header == copy->header && now->lines == copy->lines) {
            companyLog("Documento " + numberToText(number) + " del terminal " + numberToText(scanner) + " importado");
            // Only what was imported: the rows under its send id.
            const std::string imported = key + " AND IFNULL(`" + ServerSchema::SendId + "`, '') = " +
                                         serverText(copy->header[3].text());
            // Lines go first, because their store filter reads the header that is deleted next.
            client.Execute("DELETE FROM " + table(ServerSchema::Lines) + " WHERE " + key + " AND `Tienda` IN (SELECT"
                           " `Tienda` FROM " + table(ServerSchema::Headers) + " WHERE " + imported + ")");
            client.Execute("DELETE FROM " + table(ServerSchema::Headers) + " WHERE " + imported);
            return copy->lines;
        }
        if (now && now->header.empty()) {
            // Nothing of it is on the server any more (a kiosk's send in the middle, or another
            // import): nothing is deleted.
            companyLog("Documento " + numberToText(number) + " del terminal " + numberToText(scanner) +
                       " importado; ya no estaba en el servidor"_ansi);
            return copy->lines;
        }
        companyLog("Documento " + numberToText(number) + " del terminal " + numberToText(scanner) +
                   ": ha llegado otra copia mientras se importaba, se lee de nuevo"_ansi);
        // A changed copy goes around the loop again: it is written and offered in its turn.
        copy = std::move(now);
    }
}
