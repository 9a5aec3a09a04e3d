/*
 * Checks passwordHashWithKey against a Python script that computes the same hash independently,
 * then the salt rules: a hash's first eight digits, in either case, rebuild it, while no salt or
 * one of another shape gives a random one. passwordHash itself is checked to take its key from the
 * HashKey line of the key file in the program folder, and to throw without that file.
 */
#include "common/AnsiLiteral.h"
#include "data/PasswordHash.h"

#include "common/ErrorObject.h"
#include "common/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// Lower-case hex, high nibble first, so binary salts and non-ASCII passwords reach the script
// intact as arguments; byte 0x7F becomes "7f".
std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Waits up to 30 seconds; on failure it returns a text that can never match a hash, so the test
// fails showing the script's error output.
std::string pythonHash(std::string_view password, std::string_view salt, std::string_view key)
{
    QProcess python;
    python.start("/usr/bin/python3", {QString(TEST_SOURCE_DIR "/password_hash.py"),
                                       QString::fromStdString(hexOf(password)),
                                       QString::fromStdString(hexOf(salt)), QString::fromStdString(hexOf(key))});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return "python failed: " + python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().trimmed().toStdString();
}

// Every hash is 48 upper-case hex digits.
const std::regex hashShape("[0-9A-F]{48}");

}  // namespace

TEST(PasswordHash, MatchesAnIndependentComputation)
{
    struct Case { std::string password, salt, key; };
    const Case cases[] = {
        {"secreto", "ABCD", "0123456789ABCDEF"},
        {"", std::string("\0\0\0\0", 4), "k"},                          // empty password, zero salt, short key
        {"Contraseña con espacios"_ansi, "\xFF\x80\x01\x7F", "clave-de-32-bytes-exactos-123456"},
        {std::string(70, 'x'), "salt", "0123456789ABCDEF0123456789ABCDEF-longer"},  // only 64 bytes count
    };
    for (const auto &c : cases) {
        std::string hash = passwordHashWithKey(c.password, c.salt, c.key);
        EXPECT_TRUE(std::regex_match(hash, hashShape)) << hash;
        EXPECT_EQ(hash, pythonHash(c.password, c.salt, c.key)) << c.password;
    }
}

TEST(PasswordHash, AStoredHashsSaltReproducesItAndNoSaltIsRandom)
{
    const std::string key = "0123456789ABCDEF";
    const std::string first = passwordHashWithKey("clave", {}, key);
    const std::string second = passwordHashWithKey("clave", {}, key);
    // Without a salt each call draws its own, so both the hash and its eight-digit salt prefix
    // differ.
    EXPECT_NE(first, second);
    EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
    // Checking a password: hash the candidate with the stored hash's first 8 digits.
    EXPECT_EQ(passwordHashWithKey("clave", first.substr(0, 8), key), first);
    EXPECT_EQ(passwordHashWithKey("clave", Value(first.substr(0, 8)).text(), key), first);
    std::string lower = first.substr(0, 8);
    for (char &c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The salt is accepted in lower case too and still reproduces the upper-case hash.
    EXPECT_EQ(passwordHashWithKey("clave", lower, key), first);
    EXPECT_NE(passwordHashWithKey("Clave", first.substr(0, 8), key), first);
    EXPECT_NE(passwordHashWithKey("clave", first.substr(0, 8), "another key"), first);
    // Salts of another shape are replaced by random ones.
    for (const Value &odd : {Value("abc"), Value("GHIJKLMN"), Value(1234), Value("123456789")}) {
        // Three letters, non-hex letters, a number and nine digits all count as odd: two calls
        // give different hashes of the normal shape.
        std::string a = passwordHashWithKey("clave", odd, key), b = passwordHashWithKey("clave", odd, key);
        EXPECT_TRUE(std::regex_match(a, hashShape));
        EXPECT_NE(a, b);
    }
}

TEST(PasswordHash, UsesTheHashKeyOfTheKeyFile)
{
    TempDir dir;
    const std::string before = programFolder();
    setProgramFolder(dir.path());
    EXPECT_THROW(passwordHash("clave", "ABCD"), ErrorObject);  // no key file: not configured
    std::ofstream(dir.file("Murvex.key")) << "HashKey=FEDCBA9876543210\n";
    EXPECT_EQ(passwordHash("clave", "ABCD"), passwordHashWithKey("clave", "ABCD", "FEDCBA9876543210"));
    // Restores the folder so later tests do not look for the key file here.
    setProgramFolder(before);
}
