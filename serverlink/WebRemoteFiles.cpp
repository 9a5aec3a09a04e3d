// XWebDataSource: remote files, folders, mail and the smaller query helpers.
#include "common/Ansi.h"
#include "common/TextProcs.h"
#include "serverlink/HttpTransport.h"
#include "serverlink/WebDataSource.h"

namespace {

// The name as sent to the server: converted from program text to UTF-8 when toUtf8 is set,
// unchanged otherwise.
std::string toServer(const std::string &name, bool toUtf8)
{
    return toUtf8 ? ansiToUtf8(name) : name;
}

}  // namespace

// Shared by the one-value commands below. It runs requestAndLoad, reads the tag from oXMLDoc, then
// releases the document with XmlEnd. A failed request gives defaultValue, and so does an answer
// without that element.
Value XWebDataSource::requestTag(const std::string &command, const std::string &payload, const std::string &tag,
                                 const Value &defaultValue)
{
    if (!requestAndLoad(command, payload))
        return defaultValue;
    Value value = XmlTag(tag, nullptr, defaultValue);
    XmlEnd();
    return value;
}

// Pairs each value with the column name at the same index; whatever lies beyond the shorter of the
// two is dropped. Example: names {id, name} and row {1, "a"} give {id: 1, name: "a"}.
List XWebDataSource::QueryArrayHash(const std::string &select, const Params &params)
{
    ColumnNames names;
    List hashes;
    for (const Row &row : QueryArray(select, params, &names)) {
        auto hash = std::make_shared<Hash>();
        for (size_t i = 0; i < row.size() && i < names.size(); ++i)
            (*hash)[names[i]] = row[i];
        hashes.emplace_back(std::move(hash));
    }
    return hashes;
}

// Fetches every row through QueryArrayHash and keeps only the first.
Hash XWebDataSource::QueryRowHash(const std::string &select, const Params &params, const Hash &defaultValue)
{
    const List hashes = QueryArrayHash(select, params);
    if (hashes.empty() || !hashes.front().hash())
        return defaultValue;
    return *hashes.front().hash();
}

bool XWebDataSource::DelTable(const std::string &table)
{
    return Execute("DROP TABLE " + table);
}

List XWebDataSource::GetCatalogs()
{
    const Value catalogs = requestTag("getcatalogs", {}, "Catalogs", List{});
    return catalogs.isList() ? *catalogs.list() : List{};
}

// The payload is the name, "|", then the contents as hexadecimal text, two digits per byte.
bool XWebDataSource::UploadFile(const std::string &name, const std::string &contents, bool toUtf8)
{
    std::string payload = toServer(name, toUtf8) + "|" + bytesToHex(contents);
    Request("uploadfile", payload);
    return true;
}

// Fetches the file with a plain GET of its path, not through a gateway command. The path is the
// part of cPhpModule up to its last slash plus the name, e.g. "/wds_mysql.php" and "a/b.txt" give
// "/a/b.txt". IsFile is asked first, so a missing file gives an empty text without recording an
// error. No answer, or a status of 400 or more, records an error and also gives an empty text.
std::string XWebDataSource::DnloadFile(const std::string &name, bool toUtf8)
{
    if (name.empty() || !IsFile(name, toUtf8).logical() || !m_connection)
        return {};
    const size_t slash = cPhpModule.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("/") : cPhpModule.substr(0, slash + 1);
    const std::string object = folder + toServer(name, toUtf8);
    const HttpReply reply = m_connection->get(object);
    if (!reply.answered || reply.status >= 400) {
        NewError(reply.errorText.empty() ? "HTTP " + std::to_string(reply.status) : reply.errorText, reply.errorCode,
                 "WEBDB:DnLoadFile( '" + Protocol() + cConnect + object + "' )");
        return {};
    }
    return reply.body.toStdString();
}

bool XWebDataSource::DeleteFile(const std::string &name, bool toUtf8)
{
    std::string payload = toServer(name, toUtf8);
    return Request("deletefile", payload);
}

Value XWebDataSource::RenameFile(const std::string &oldName, const std::string &newName, bool toUtf8)
{
    return requestTag("renamefile", toServer(oldName, toUtf8) + "|" + toServer(newName, toUtf8), "Rename");
}

// The payload is a fixed text; the result is the text of the answer's ip element.
std::string XWebDataSource::MyIP()
{
    return requestTag("MyIP", "000.000.000.000", "ip").text();
}

// Gives "city, region (country)". City and region are converted back from UTF-8, country is left
// as it comes. A failed request gives an empty string.
std::string XWebDataSource::MyLocation()
{
    if (!requestAndLoad("MyLocation", "dummy"))
        return {};
    const std::string city = utf8ToAnsi(XmlTag("city").text()), region = utf8ToAnsi(XmlTag("region").text());
    const std::string country = XmlTag("country").text();
    XmlEnd();
    return city + ", " + region + " (" + country + ")";
}

Value XWebDataSource::CurrentDir(bool fromUtf8)
{
    const Value folder = requestTag("CurrentDir", "dummy", "Dir");
    return fromUtf8 && folder.isText() ? Value(utf8ToAnsi(folder.text())) : folder;
}

// An empty folder counts as a folder without asking the server; a failed request counts as no
// folder.
Value XWebDataSource::IsDir(const std::string &folder, bool toUtf8)
{
    if (folder.empty())
        return true;
    return requestTag("IsDir", toServer(folder, toUtf8), "Dir", false);
}

Value XWebDataSource::IsFile(const std::string &name, bool toUtf8)
{
    return requestTag("IsFile", toServer(name, toUtf8), "File", false);
}

Value XWebDataSource::MkDir(const std::string &folder, bool toUtf8)
{
    return requestTag("MkDir", toServer(folder, toUtf8), "Dir", false);
}

// Walks a '/'-separated path level by level, creating each missing one. Example: "a/b/c" checks
// "a/", "a/b/" and "a/b/c/", calling MkDir only where IsDir says no. The walk stops at the first
// empty part, so "a//b" handles only "a/" and a leading "/" handles nothing. The prefix is already
// converted, so IsDir and MkDir get it without toUtf8 and it is not converted twice.
bool XWebDataSource::ForceDir(const std::string &path, bool toUtf8)
{
    const std::string converted = toServer(path, toUtf8);
    std::string running;
    size_t start = 0;
    while (start <= converted.size()) {
        size_t slash = converted.find('/', start);
        if (slash == std::string::npos)
            slash = converted.size();
        const std::string part = converted.substr(start, slash - start);
        if (part.empty())
            break;
        running += part + "/";
        if (!IsDir(running).logical() && !MkDir(running).logical())
            return false;
        start = slash + 1;
    }
    return true;
}

Value XWebDataSource::RemoveDir(const std::string &folder, bool toUtf8)
{
    return requestTag("RemoveDir", toServer(folder, toUtf8), "Dir", false);
}

// utf8 decides both how the folder name is sent and whether the returned names are converted back.
List XWebDataSource::ADirs(const std::string &folder, bool utf8)
{
    const Value folders = requestTag("ADirs", toServer(folder, utf8), "Folders", List{});
    List out;
    if (folders.isList())
        for (const Value &name : *folders.list())
            out.push_back(utf8 ? Value(utf8ToAnsi(name.text())) : name);
    return out;
}

// IsDir is asked first, so a missing folder gives an empty list. Names are trimmed with ALLTRIM
// and converted back when utf8 is set.
List XWebDataSource::AFiles(const std::string &folder, bool utf8)
{
    if (!IsDir(folder, utf8).logical())
        return {};
    const Value files = requestTag("AFiles", toServer(folder, utf8), "Files", List{});
    List out;
    if (files.isList())
        for (const Value &name : *files.list())
            out.push_back(utf8 ? utf8ToAnsi(ALLTRIM(name.text())) : ALLTRIM(name.text()));
    return out;
}

// The payload is "to;from|html|subject|body", where from defaults to to. The transport's time-out
// becomes nSendTimeOut seconds for this one request and is restored afterwards, also when the
// request throws. Without a transport the result is Ready(true), which records the error. When the
// server answered without confirming, its SendError text goes into cLastError.
bool XWebDataSource::SendMail(const std::string &to, const std::string &from, const std::string &subject,
                              const std::string &body, bool html)
{
    if (!m_connection)
        return Ready(true);
    const std::string payload =
        to + ";" + (from.empty() ? to : from) + "|" + (html ? "1" : "0") + "|" + subject + "|" + body;
    const int timeout = m_connection->timeout();
    m_connection->setTimeout(nSendTimeOut * 1000);
    bool sent = false;
    try {
        sent = requestAndLoad("SendMail", payload) && XmlTag("SendMail", nullptr, false).logical();
    } catch (...) {
        m_connection->setTimeout(timeout);
        throw;
    }
    m_connection->setTimeout(timeout);
    if (oXMLDoc && !sent)
        cLastError = XmlTag("SendError").text();
    XmlEnd();
    return sent;
}
