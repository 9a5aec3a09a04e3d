#pragma once
#include "common/AnsiLiteral.h"
// The fixed words of the update and error-report subsystem: file names, the tag and marks
// of the version lines, INI sections and keys, and the messages the engines produce.
// Texts are Windows-1252.
//
// A version line (first line of the price-list information file) looks like
//     [VERSION] Version 1.13 (14/12/2026)
// tag "[VERSION]"; after the marker "Version" the first token ends at the first blank,
// its number after the last "." is the version; the date is the ten characters after "(".

namespace words {

// Update server files kept in the program folder.
inline constexpr const char *installerFile = "MurvexInstalar.run";
inline constexpr const char *priceListInfoFile = "Tarifas.txt";
inline constexpr const char *priceListDownloadFile = "Tarifas.tmp";
inline constexpr const char *priceListArchiveFile = "Tarifas.zip";
// The archive entry (compared in upper case) and the price-list database file it becomes.
inline constexpr const char *priceListDatabaseFile = "Tarifas.db";
// Suffix of the file the database is unpacked to before it replaces the old one.
inline constexpr const char *unpackSuffix = ".temp";
// The database the last installation replaced.
inline constexpr const char *priceListBackupFile = "Tarifas.bak";
// A published checksum lies beside each checked download under its address plus this.
inline constexpr const char *checksumSuffix = ".sha256";

// Version line.
inline constexpr const char *versionTag = "[VERSION]";
inline constexpr const char *versionMarker = "Version";
inline constexpr char tokenEnd = ' ';
inline constexpr char versionSeparator = '.';
inline constexpr char dateStart = '(';

// Program INI: the section where a version can be marked as not wanted, and the mark.
inline constexpr const char *updateSection = "UPDATE";
inline constexpr const char *skipMark = "NO";

// Error reports.
inline constexpr const char *errorLogFile = "Error.log";
inline constexpr const char *errorFileExtension = "error";
inline constexpr const char *reportSection = "ERRORES";
inline constexpr const char *reportConsentKey = "EnviarInforme";
inline constexpr const char *reportUserAgent = "SendError";

// Settings of the servers and of the installer command, in the error-report INI file.
inline constexpr const char *serversSection = "SERVIDORES";

// Install messages.
inline constexpr const char *archiveNotOpened = "No se ha podido abrir el archivo de las tarifas.";
inline constexpr const char *entryNotOpened = "Error al abrir ";
inline constexpr const char *fileNotCreated = "No se ha podido crear el archivo ";
inline constexpr const char *shortWrite = "Error al escribir los datos en el archivo ";
inline constexpr const char *entryMissing = "El archivo descargado no contiene la base de datos de las tarifas.";
inline constexpr const char *entryDamaged = "El archivo de las tarifas está dañado y no se ha instalado."_ansi;
inline constexpr const char *entryTooLarge =
    "La base de datos de las tarifas supera el tamaño máximo permitido y no se ha instalado."_ansi;
inline constexpr const char *replaceFailed = "No se ha podido sustituir la base de datos de las tarifas ";

// The check of a price-list database before it is installed.
inline constexpr const char *priceListColumnsQuery = "SELECT Referencia, EAN, Descripcion, PVP FROM Articulos LIMIT 1";
inline constexpr const char *priceListUnreadable = "La base de datos de las tarifas descargada no se puede leer (";
inline constexpr const char *priceListKept = "); se mantienen las tarifas anteriores.";
inline constexpr const char *priceListNotChecked =
    "Las tarifas descargadas no se pueden comprobar y no se instalan: la instalación no está configurada, "
    "falta la clave "_ansi;

}  // namespace words
