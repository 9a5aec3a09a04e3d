/*
 * Tests an encrypting SQLite layer that is registered per connection. The tests cover deriving a
 * key table from a password, where the key stream sits by file offset, and round trips against an
 * independent tool run through runEncStream. They also cover wrong and missing keys, rekeying,
 * short and memory-mapped reads, attached files, and bookkeeping of connections. Most tests open a
 * connection with EncVfsRegister, optionally set a key, run SQL through execText and end with
 * EncVfsClose. Each test works inside its own TempDir, and looksPlain tells an unencrypted file by
 * its standard SQLite header.
 */
#include "DataTestSupport.h"
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "data/EncVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

namespace {
// Sets a key only for a non-empty password, so passing an empty string leaves the connection
// unkeyed. The registration result is checked with EXPECT rather than ASSERT, so the handle is
// returned even when registration fails.
sqlite3 *openKeyed(const std::string &path, const std::string &password)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
    if (!password.empty())
        EncSetKey(db, password.data(), int(password.size()));
    return db;
}

bool looksPlain(const std::string &path)
{
    // The explicit length 16 keeps the trailing NUL of the standard header; without it the
    // std::string would stop at 15 characters and never match.
    return fileBytes(path, 16) == std::string("SQLite format 3\0", 16);
}

std::string tableHex(const EncKeyTable &table)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : table)
        hex += digits[b >> 4], hex += digits[b & 15];
    return hex;
}

void makeSampleDatabase(sqlite3 *db)
{
    // Inserts three rows, which later tests count as 3, or as 4 after inserting D4.
    execText(db, "CREATE TABLE Articulos(Codigo TEXT PRIMARY KEY, Nombre TEXT, Precio REAL);"
                 "INSERT INTO Articulos VALUES('A1','Tornillo',0.25),('B2','Tuerca',0.1),('C3','Arandela',0.05);");
}
}

TEST(EncVfs, KeyTableAgreesWithIndependentImplementation)
{
    // Covers a short password, an ordinary one, one longer than 32 bytes and one with non-ASCII
    // bytes taken through the _ansi literal.
    const std::string passwords[] = {"ab", "secreto", "una clave de más de treinta y dos caracteres"_ansi, "ñandú"_ansi};
    for (const std::string &password : passwords) {
        EncKeyTable table;
        ASSERT_TRUE(EncBuildKeyTable(password.data(), int(password.size()), table));
        bool ok = false;
        const std::string independent = runEncStream(password, "table", &ok);
        // Only the first 300 characters of the tool's output go into the failure message.
        EXPECT_TRUE(ok && tableHex(table) == independent) << password << "\n" << independent.substr(0, 300);
    }
}

TEST(EncVfs, KeyIsThePasswordRepeatedToThirtyTwoBytes)
{
    EncKeyTable a, b;
    ASSERT_TRUE(EncBuildKeyTable("ab", 2, a));
    ASSERT_TRUE(EncBuildKeyTable("abab", 4, b));
    // "ab" and "abab" both repeat to the same 32 bytes, so their tables must be equal.
    EXPECT_EQ(a, b);
    const std::string long1(32, 'x'), long2 = std::string(32, 'x') + "tail";
    ASSERT_TRUE(EncBuildKeyTable(long1.data(), int(long1.size()), a));
    ASSERT_TRUE(EncBuildKeyTable(long2.data(), int(long2.size()), b));
    // Bytes past the 32nd are dropped, so appending "tail" changes nothing.
    EXPECT_EQ(a, b);
    // An empty password, a null pointer with a length, and a zero length are all refused.
    EXPECT_FALSE(EncBuildKeyTable("", 0, a));
    EXPECT_FALSE(EncBuildKeyTable(nullptr, 3, a));
    EXPECT_FALSE(EncBuildKeyTable("abc", 0, a));
}

TEST(EncVfs, KeyStreamRepeatsEverySixteenMebibytesAndCrossesBlocks)
{
    EncKeyTable table;
    ASSERT_TRUE(EncBuildKeyTable("clave", 5, table));
    // 16777216 is 4096 × 4096, so the stream repeats after 16 MiB and the byte there equals the
    // byte at offset 0.
    EXPECT_EQ(EncKeyByte(table, 16777216), EncKeyByte(table, 0));
    EXPECT_EQ(EncKeyByte(table, 0), table[0] ^ table[4095]);
    // One 4096-byte block later the second index drops from 4095 to 4094, so the block number
    // picks the second table entry.
    EXPECT_EQ(EncKeyByte(table, 4096), table[0] ^ table[4094]);
    // A write 4 bytes before a block's end takes the next block's index for its tail.
    unsigned char buffer[8] = {};
    // Offsets 4092 to 4099 straddle the boundary at 4096. Starting from zeros, each byte must come
    // out equal to EncKeyByte at its own offset, including the four that fall in the next block.
    EncApplyKeyStream(table, buffer, sizeof buffer, 4092);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer[i], EncKeyByte(table, 4092 + i)) << i;
}

TEST(EncVfs, FileWrittenHereIsReadByTheIndependentDecryptor)
{
    TempDir dir;
    const std::string path = dir.file("empresa.db");
    sqlite3 *db = openKeyed(path, "S3creto!");
    makeSampleDatabase(db);
    // Beyond 16 MiB, where the key stream starts over.
    execText(db, "CREATE TABLE Bultos(n INTEGER, b BLOB);"
                 "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM k WHERE n<18)"
                 " INSERT INTO Bultos SELECT n, zeroblob(1000000) FROM k;");
    // The file is closed before the header check and before the external tool reads it. The 18
    // blobs of 1,000,000 bytes take the file past 16,777,216 bytes.
    EXPECT_EQ(EncVfsClose(db), SQLITE_OK);
    EXPECT_FALSE(looksPlain(path));

    bool ok = false;
    runEncStream("S3creto!", "decrypt " + shellQuote(path) + " " + shellQuote(dir.file("plain.db")), &ok);
    ASSERT_TRUE(ok);
    // The decrypted copy is plain, so the check and the query pass an empty password.
    EXPECT_EQ(runEncStream("", "check " + shellQuote(dir.file("plain.db"))), "ok");
    EXPECT_EQ(runEncStream("", "query " + shellQuote(dir.file("plain.db")) +
                                   " \"SELECT group_concat(Nombre) || '/' || (SELECT sum(length(b)) FROM Bultos)"
                                   " FROM Articulos\""),
              "Tornillo,Tuerca,Arandela/18000000");
}

TEST(EncVfs, FileEncryptedIndependentlyOpensHere)
{
    TempDir dir;
    sqlite3 *plain = nullptr;
    // The source file is made with stock sqlite3_open, outside the layer, so its only encryption
    // comes from the tool.
    ASSERT_EQ(sqlite3_open(dir.file("plain.db").c_str(), &plain), SQLITE_OK);
    makeSampleDatabase(plain);
    sqlite3_close(plain);
    bool ok = false;
    runEncStream("otra clave", "encrypt " + shellQuote(dir.file("plain.db")) + " " + shellQuote(dir.file("enc.db")),
                 &ok);
    ASSERT_TRUE(ok);

    sqlite3 *db = openKeyed(dir.file("enc.db"), "otra clave");
    EXPECT_EQ(execText(db, "SELECT group_concat(Codigo) FROM Articulos"), "A1,B2,C3");
    // The insert rewrites pages with this side's key stream, and the later decrypt by the tool
    // checks those pages.
    execText(db, "INSERT INTO Articulos VALUES('D4','Clavo',0.01)");
    EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok");
    EncVfsClose(db);

    // And back: what this side wrote into the independently made file is readable there.
    runEncStream("otra clave", "decrypt " + shellQuote(dir.file("enc.db")) + " " + shellQuote(dir.file("back.db")),
                 &ok);
    EXPECT_EQ(runEncStream("", "query " + shellQuote(dir.file("back.db")) + " \"SELECT count(*) FROM Articulos\""),
              "4");
}

TEST(EncVfs, WrongOrMissingPasswordIsNotADatabase)
{
    TempDir dir;
    sqlite3 *db = openKeyed(dir.file("e.db"), "buena");
    makeSampleDatabase(db);
    EncVfsClose(db);

    // For the empty entry EncSetKey is skipped, so the connection reads the encrypted file with no
    // key at all.
    for (const std::string password : {"mala", ""}) {
        sqlite3 *other = nullptr;
        ASSERT_EQ(EncVfsRegister(dir.file("e.db"), &other), SQLITE_OK);
        if (!password.empty()) {
            // A key that does not turn the header into the SQLite header is reported as false.
            EXPECT_FALSE(EncSetKey(other, password.data(), int(password.size())));
        }
        int rc = 0;
        execText(other, "SELECT count(*) FROM Articulos", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB) << password;
        // The right key afterwards turns the file readable on the same connection.
        EXPECT_TRUE(EncSetKey(other, "buena", 5));
        // The same connection accepts the right key afterwards and reads the three rows.
        EXPECT_EQ(execText(other, "SELECT count(*) FROM Articulos"), "3");
        EncVfsClose(other);
    }
}

TEST(EncVfs, PlainFileWithPasswordStaysPlainUntilRekeyed)
{
    TempDir dir;
    const std::string path = dir.file("p.db");
    sqlite3 *db = openKeyed(path, "");
    makeSampleDatabase(db);
    // Setting a key on a plain file is refused, and reads stay plain.
    EXPECT_FALSE(EncSetKey(db, "clave", 5));
    EXPECT_EQ(execText(db, "SELECT count(*) FROM Articulos"), "3");
    EXPECT_TRUE(looksPlain(path));

    // The header check right after already sees ciphertext, so rekeying rewrites the file at once.
    EXPECT_TRUE(EncRekey(db, "clave", 5));
    EXPECT_FALSE(looksPlain(path));
    execText(db, "INSERT INTO Articulos VALUES('D4','Clavo',0.01)");
    EncVfsClose(db);

    db = openKeyed(path, "clave");
    EXPECT_EQ(execText(db, "SELECT count(*) FROM Articulos"), "4");
    EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok");
    EncVfsClose(db);
    // The stock command-line shell cannot read the encrypted file, so its output must be anything
    // but "4".
    EXPECT_FALSE(runSqliteCli(path, "SELECT count(*) FROM Articulos") == "4");
}

TEST(EncVfs, RekeyToAnotherPasswordAndToNone)
{
    TempDir dir;
    const std::string path = dir.file("r.db");
    sqlite3 *db = openKeyed(path, "primera");
    makeSampleDatabase(db);
    EXPECT_TRUE(EncRekey(db, "segunda", 7));
    EncVfsClose(db);

    db = openKeyed(path, "primera");
    int rc = 0;
    execText(db, "SELECT 1 FROM Articulos", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
    EncVfsClose(db);

    db = openKeyed(path, "segunda");
    EXPECT_EQ(execText(db, "SELECT count(*) FROM Articulos"), "3");
    // Rekeying to an empty password turns the file back into a plain SQLite file.
    EXPECT_TRUE(EncRekey(db, "", 0));
    EncVfsClose(db);
    EXPECT_TRUE(looksPlain(path));
    bool ok = false;
    EXPECT_EQ(runSqliteCli(path, "PRAGMA integrity_check; SELECT group_concat(Nombre) FROM Articulos;", &ok),
              "ok\nTornillo,Tuerca,Arandela");
    EXPECT_TRUE(ok);
}

TEST(EncVfs, HeaderCheckIgnoresCase)
{
    TempDir dir;
    const std::string path = dir.file("h.db");
    sqlite3 *db = openKeyed(path, "clave");
    makeSampleDatabase(db);
    EncVfsClose(db);
    // Rewrite the first 16 bytes so that they decrypt to the header text in capitals.
    std::string bytes = fileBytes(path);
    // The capitalised header is run through the key stream at offset 0 and spliced over the file's
    // first 16 bytes.
    std::string header("SQLITE FORMAT 3\0", 16);
    EncKeyTable table;
    ASSERT_TRUE(EncBuildKeyTable("clave", 5, table));
    EncApplyKeyStream(table, reinterpret_cast<unsigned char *>(header.data()), 16, 0);
    bytes.replace(0, 16, header);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    ASSERT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
    // A wrong key is still refused; the right key is accepted even though the header decrypts in
    // capitals.
    EXPECT_FALSE(EncSetKey(db, "otra", 4));
    EXPECT_TRUE(EncSetKey(db, "clave", 5));
    EncVfsClose(db);
}

TEST(EncVfs, ShortReadLeavesTheTailBeyondTheEndZero)
{
    TempDir dir;
    sqlite3 *db = openKeyed(dir.file("s.db"), "clave");
    makeSampleDatabase(db);
    sqlite3_file *file = nullptr;
    ASSERT_EQ(sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
    sqlite3_int64 size = 0;
    ASSERT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
    std::string buffer(64, '\x55');
    // Asks for 64 bytes starting 16 before the end. The 48 bytes beyond the end must be zeroed
    // rather than keep the 0x55 fill, as SQLite requires of a short read.
    EXPECT_EQ(file->pMethods->xRead(file, buffer.data(), 64, size - 16), SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(buffer.substr(16), std::string(48, '\0'));
    // The bytes that exist are the plain ones (the last page's tail of a fresh file is zero).
    std::string whole(16, '\x55');
    // Reading only the 16 existing bytes succeeds, and they must equal the start of the short
    // read.
    EXPECT_EQ(file->pMethods->xRead(file, whole.data(), 16, size - 16), SQLITE_OK);
    EXPECT_EQ(buffer.substr(0, 16), whole);
    EncVfsClose(db);
}

TEST(EncVfs, MemoryMappedReadsStillPassTheKey)
{
    TempDir dir;
    const std::string path = dir.file("m.db");
    sqlite3 *db = openKeyed(path, "clave");
    makeSampleDatabase(db);
    EncVfsClose(db);
    db = openKeyed(path, "clave");
    // 268435456 bytes is 256 MiB. Pages read through memory mapping must still come back
    // decrypted.
    execText(db, "PRAGMA mmap_size=268435456");
    EXPECT_EQ(execText(db, "SELECT group_concat(Nombre) FROM Articulos"), "Tornillo,Tuerca,Arandela");
    EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok");
    EncVfsClose(db);
}

TEST(EncVfs, AttachedFileTakesTheConnectionKey)
{
    TempDir dir;
    sqlite3 *db = openKeyed(dir.file("main.db"), "clave");
    makeSampleDatabase(db);
    // The file attached in this statement is created through the same connection, so it is written
    // with that connection's key.
    execText(db, "ATTACH DATABASE '" + dir.file("other.db") + "' AS other;"
                 "CREATE TABLE other.Copia AS SELECT * FROM Articulos; DETACH DATABASE other;");
    EncVfsClose(db);
    EXPECT_FALSE(looksPlain(dir.file("other.db")));
    db = openKeyed(dir.file("other.db"), "clave");
    EXPECT_EQ(execText(db, "SELECT count(*) FROM Copia"), "3");
    EncVfsClose(db);
}

TEST(EncVfs, EveryConnectionGetsItsOwnLayerAndReleasesIt)
{
    TempDir dir;
    const int before = EncVfsConnectionCount();
    sqlite3 *a = openKeyed(dir.file("a.db"), "");
    sqlite3 *b = openKeyed(dir.file("b.db"), "");
    EXPECT_NE(EncVfsName(a), EncVfsName(b));
    // The names differ per connection and are 15 characters long.
    EXPECT_EQ(EncVfsName(a).size(), 15u);
    EXPECT_EQ(EncVfsConnectionCount(), before + 2);
    EncVfsClose(a);
    EncVfsClose(b);
    EXPECT_EQ(EncVfsConnectionCount(), before);

    sqlite3 *failed = nullptr;
    // A path in a missing folder fails with SQLITE_CANTOPEN, leaves the handle null and does not
    // change the connection count.
    EXPECT_EQ(EncVfsRegister(dir.file("no/such/folder/x.db"), &failed), SQLITE_CANTOPEN);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(EncVfsConnectionCount(), before);
}
