// The event log (Logging), the data-change register (RegistroDatos) and the change
// marks for synchronisation (Sincronizar).
#include "data/Empresas.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "common/ErrorInfo.h"
#include "common/ErrorObject.h"
#include "common/SystemQueries.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/EmpresaWords.h"
#include "data/SQLDataset.h"

#include <QElapsedTimer>
#include <QString>
#include <QSysInfo>

#include <cstdio>

namespace {

const std::string &localAddress()
{
    // Read once per process; later calls reuse it.
    static const std::string address = GETLOCALIP();
    return address;
}

// The last number of this device's address.
int addressNumber()
{
    const std::string &address = localAddress();
    size_t dot = address.rfind('.');
    return std::atoi(address.substr(dot == std::string::npos ? 0 : dot + 1).c_str());
}

const std::string &deviceName()
{
    // The host name is cut to 20 characters and read once.
    static const std::string name = fromQt(QSysInfo::machineHostName().left(20));
    return name;
}

// A timestamp as SQL text with its milliseconds, so that rows a millisecond apart differ.
std::string stampText(Timestamp stamp)
{
    char millis[8];
    // This maps any msec into 0..999: -3 gives 997, and 1234 gives 234.
    std::snprintf(millis, sizeof millis, ".%03d", int(((stamp.msec % 1000) + 1000) % 1000));
    return timestampToSql(stamp) + millis;
}

// Only msec is compared. If the previous msec was 500 and now's is 500, the stamp gets 501, so
// successive stamps from one caller keep rising.
Timestamp after(Timestamp previous)
{
    Timestamp stamp = now();
    if (stamp.msec <= previous.msec)
        stamp.msec = previous.msec + 1;
    return stamp;
}

bool isTransient(const ErrorObject &error)
{
    // The match is a case-insensitive substring search of the description against each
    // transientErrors text.
    const std::string description = LOWER(error.description);
    for (std::string_view text : EmpresaWords::transientErrors) {
        if (description.find(text) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

void TEmpresa::writeLog(const std::string &op, const std::string &table, const std::string &info,
                        const std::source_location &where)
{
    // Any failure is swallowed. Fields are cut to fit: op 3, table 32, info 80 and procedure 60,
    // and Reg gets the address's last number.
    if (!oDb || !oDb->Connected())
        return;
    silentBlock([&] {
        oDb->Execute("INSERT INTO Logging(Fecha,Op,Tabla,Reg,Info,Proc) VALUES(local_timestamp(),?,?,?,?,?)",
                     {op.substr(0, 3), table.substr(0, 32), addressNumber(), info.substr(0, 80),
                      procedureAndLine(where).substr(0, 60)});
    });
}

void TEmpresa::SaveLog(std::source_location where)
{
    if (!oDb || !oDb->Connected())
        return;
    bool trimmed = false;
    silentBlock([&] {
        // Trims only past maxLogRows. With Max(N) 10000 and keptLogRows 2000, rows with N below
        // 8000 go.
        if (oDb->QueryValue("SELECT Count(*) FROM Logging", 0).number() <= EmpresaWords::maxLogRows)
            return;
        const Value newest = oDb->QueryValue("SELECT Max(N) FROM Logging");
        if (newest.isEmpty())
            return;
        oDb->Execute("DELETE FROM Logging WHERE N<?", {newest.number() - EmpresaWords::keptLogRows});
        trimmed = true;
    });
    // The trim entry is written outside the silent block, through the usual writeLog.
    if (trimmed)
        writeLog({}, {}, EmpresaWords::trimmedLog, where);
}

void TEmpresa::SaveLog(const Value &info, std::source_location where)
{
    writeLog({}, {}, info.isText() ? info.text() : info.toString(), where);
}

void TEmpresa::SaveLog(const std::string &op, const std::string &table, const Value &info,
                       std::source_location where)
{
    // A nil info becomes empty text, and other non-text values go through toString.
    writeLog(op, table, info.isText() ? info.text() : info.isNil() ? std::string() : info.toString(), where);
}

bool TEmpresa::Registrar(const std::string &op, const std::string &table, const std::string &record, const Value &info)
{
    if (!oDb || !oDb->Connected())
        return false;
    // The shop is empty when no configuration record exists.
    const std::string shop = oConfig && oConfig->RecCount() > 0 ? oConfig->FieldGet("Tienda").text() : std::string();
    const Value infoText = info.isText() ? info : info.isNil() ? Value(std::string()) : Value(info.toString());
    // The stamp follows the last registered one. m_lastRegister moves only on success.
    Timestamp stamp = after(m_lastRegister);
    QElapsedTimer since;
    since.start();
    for (;;) {
        std::optional<ErrorObject> failure;
        protectedBlock(
            [&] {
                oDb->Execute("INSERT INTO RegistroDatos(Fecha,Tienda,Usuario,Dispositivo,Origen,Op,Tabla,Registro,Info) "
                             "VALUES(?,?,?,?,?,?,?,?,?)",
                             {stampText(stamp), shop, cUsuario, deviceName(), localAddress(), op, table.substr(0, 32),
                              record.substr(0, 40), infoText});
            },
            [&](const ErrorObject &error) { failure = error; });
        if (!failure) {
            m_lastRegister = stamp;
            return true;
        }
        // Only a clash of times or a locked file is worth another try, and only for a while.
        if (!isTransient(*failure) || since.elapsed() > EmpresaWords::registerRetryMsec) {
            // Errors that are not transient, and transient ones past registerRetryMsec, go to the
            // handler and the call reports failure.
            raiseToHandler(*failure);
            return false;
        }
        // Each retry uses a new time, one msec later, so a clash of times is not repeated.
        stamp.msec += 1;
    }
}

// A database that keeps no change marks (the scanner's drops their table) has nothing to
// mark: the call does nothing and succeeds. Whether the table is there is asked once per open.
bool TEmpresa::SetUpdated(const std::string &table, const Value &key, bool deleted, std::optional<Timestamp> time)
{
    if (!oDb || !oDb->Connected())
        return false;
    // The check is cached in the optional and is not asked again while it holds a value.
    if (!m_keepsChangeMarks)
        m_keepsChangeMarks = oDb->File(EmpresaWords::changeMarksTable);
    if (!*m_keepsChangeMarks)
        return true;
    Timestamp stamp;
    // A given time is used as is and leaves m_lastUpdated unchanged. Without one, the stamp
    // follows the last generated stamp.
    if (time) {
        stamp = *time;
    } else {
        stamp = after(m_lastUpdated);
        m_lastUpdated = stamp;
    }
    const std::string keyText = key.isText() ? key.text() : key.toString();
    // A deleted row is marked "S"; a live one gets an empty mark.
    return oDb->Execute("INSERT OR REPLACE INTO Sincronizar(Tabla,Clave,Borrado,LastUpdate) VALUES(?,?,?,?)",
                        {table, keyText, deleted ? "S" : "", stampText(stamp)});
}
