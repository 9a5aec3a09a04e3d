#pragma once
// Password-protected SQLite files. Each connection gets a private copy of SQLite's
// default file layer that passes every byte of its named files (database, attached
// databases, journals, write-ahead log) through an XOR with a key stream made from
// the password. The file format is fixed: files written by earlier installations and
// downloaded price lists are read as they are.
//
// Key table: 256 blocks of 16 bytes; block i is the AES-256 (one block, ECB)
// encryption of 16 bytes of value i under a 32-byte key that is the password's bytes
// repeated until 32 bytes are filled. The key byte of file offset q is
// table[q mod 4096] ^ table[4095 - (q / 4096 mod 4096)].
#include <array>
#include <cstdint>
#include <string>

struct sqlite3;

using EncKeyTable = std::array<unsigned char, 4096>;

// Builds the key table of a password; false (no table) for a missing or empty one.
bool EncBuildKeyTable(const char *password, int length, EncKeyTable &table);

// The key byte of an absolute file offset.
inline unsigned char EncKeyByte(const EncKeyTable &table, uint64_t offset)
{
    return table[offset & 4095] ^ table[4095 - ((offset >> 12) & 4095)];
}

// XORs a buffer with the key stream from the given file offset.
void EncApplyKeyStream(const EncKeyTable &table, unsigned char *buffer, size_t amount, uint64_t offset);

// Opens (creating it when missing) a database through a fresh copy of the file layer.
// Returns the SQLite result code; *db is null unless the open worked.
int EncVfsRegister(const std::string &path, sqlite3 **db);
// Closes the connection, then releases its file layer.
int EncVfsClose(sqlite3 *db);
// Sets the connection's key. False when the database file does not open under it
// (the connection is then left without a key).
bool EncSetKey(sqlite3 *db, const char *password, int length);
// Rewrites every open file of the connection under the new key (an empty password
// leaves plain files). An interruption never leaves a file half under each key: the
// database is copied aside first and put back on the next open when the rewrite did
// not finish. False with nothing changed when it cannot be done.
bool EncRekey(sqlite3 *db, const char *password, int length);

// Reads the connection's main database file from start to end through the connection's
// own open file, discarding the bytes, so that the system's file cache holds it afterwards.
// Reading it through a second descriptor would not do: closing that descriptor drops every
// lock the process holds on the file, the connection's among them. False when the
// connection is not one of ours or a read fails.
bool EncReadAhead(sqlite3 *db);

// The name of the file layer of a connection ("" when it has none of ours).
std::string EncVfsName(sqlite3 *db);
// How many connections hold a file layer of ours (for tests of the release path).
int EncVfsConnectionCount();
