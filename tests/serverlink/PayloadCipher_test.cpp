// Blowfish payloads and answers of the scanner client.
#include "serverlink/PayloadCipher.h"
#include "serverlink/WebDataSource.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <random>

namespace {
std::string base64(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}
}  // namespace

TEST(PayloadCipher, KnownBlockAndPadding)
{
    // Blowfish's published vector: zero key, zero block.
    PayloadCipher zero(std::string(8, '\0'));
    EXPECT_EQ(bytesToHex(zero.encrypt(std::string(8, '\0'))), "4EF997456198DD78");

    PayloadCipher cipher("Tq7-vN2#pL9xWm4e");
    EXPECT_EQ(cipher.encrypt("12345678").size(), 8u);  // 8 bytes: no fill
    const std::string nine = cipher.encrypt("123456789");
    ASSERT_EQ(nine.size(), 16u);
    EXPECT_EQ(cipher.decryptBlocks(nine), std::string("123456789") + std::string(7, '\0'));
    EXPECT_TRUE(cipher.encrypt("").empty());
}

TEST(PayloadCipher, LongTextsComeBackWhole)
{
    // Long answers are deciphered several blocks at a time, the largest shared out among
    // threads; every length and key must give back exactly what the enciphering (OpenSSL's
    // own) took.
    std::mt19937 random(3);
    for (const std::string &key : {std::string("Tq7-vN2#pL9xWm4e"), std::string("k"), std::string(56, '\xA5')}) {
        PayloadCipher cipher(key);
        for (size_t length : {size_t(8), size_t(24), size_t(32), size_t(40), size_t(64), size_t(1000), size_t(4104),
                              size_t(512) << 10, (size_t(1) << 20) + 8, (size_t(3) << 20) + 1000}) {
            std::string plain(length, '\0');
            for (char &c : plain)
                c = char(random());
            EXPECT_EQ(cipher.decryptBlocks(cipher.encrypt(plain)), plain) << key.size() << " / " << length;
        }
    }
}

TEST(PayloadCipher, AnswerLosesEveryTrailingFill)
{
    PayloadCipher cipher("Tq7-vN2#pL9xWm4e");
    // The gateway's encryption of A[N'1'] with blank fill (computed by tests/gateway/wire.py).
    EXPECT_EQ(cipher.decryptAnswer("21btAC2SzUg=", ' '), "A[N'1']");

    const std::string plain = "A[C'41']";  // 8 bytes + 8 fill characters
    const auto answer = cipher.decryptAnswer(base64(cipher.encrypt(plain + std::string(8, ' '))), ' ');
    EXPECT_EQ(answer, plain);
    // Blanks of the text itself go too when they end it: the gateway's rows never do.
    EXPECT_EQ(cipher.decryptAnswer(base64(cipher.encrypt("AB      ")), ' '), "AB");
    // Wrapped Base64 is read too.
    EXPECT_EQ(cipher.decryptAnswer("21btAC2S\nzUg=", ' '), "A[N'1']");
}

TEST(PayloadCipher, UndecipherableAnswers)
{
    PayloadCipher cipher("Tq7-vN2#pL9xWm4e");
    EXPECT_FALSE(cipher.decryptAnswer("not*base64", ' '));
    EXPECT_FALSE(cipher.decryptAnswer(base64("12345"), ' '));  // not whole blocks
}
