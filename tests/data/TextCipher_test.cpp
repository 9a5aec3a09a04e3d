/*
 * Tests that CIFRAR turns text into uppercase hex that DESCIFRAR turns back, that a wrong key or
 * malformed hex fails, and that when no key is passed both read it from the installation key file.
 */
#include "OwnProgramFolder.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "data/TextCipher.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(TextCipher, RoundTripsAtEveryLength)
{
    const std::string key = "0123456789abcdef";
    // With a length of 16 the hex is 64 characters, and up to 32 characters of text survive. With
    // 0 the size follows the text: 41 characters give 192.
    const struct { std::string text; int length; size_t hexSize; } cases[] = {
        {"clave", 16, 64},
        {"", 16, 64},
        {"Muñoz 'quoted' \\ text"_ansi, 16, 64},
        {std::string(40, 'x') + "y", 0, 192},  // 41 characters: 48 x 2 enciphered
        {"corta", 8, 32},
    };
    for (const auto &c : cases) {
        const auto hex = CIFRAR(c.text, key, c.length);
        ASSERT_TRUE(hex) << c.text;
        EXPECT_EQ(hex->size(), c.hexSize) << c.text;
        EXPECT_EQ(hex->find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(DESCIFRAR(*hex, key), c.text);
    }
    // A text longer than the block is cut to it.
    EXPECT_EQ(DESCIFRAR(*CIFRAR(std::string(40, 'z'), key, 16), key), std::string(32, 'z'));
}

TEST(TextCipher, KeyMattersAndBadInputIsRefused)
{
    const auto hex = CIFRAR("secreto", "0123456789abcdef");
    ASSERT_TRUE(hex);
    EXPECT_NE(DESCIFRAR(*hex, "fedcba9876543210").value_or(""), "secreto");
    // Odd-length hex and non-hex digits are refused, as is an empty key.
    EXPECT_EQ(DESCIFRAR("ABC", "0123456789abcdef"), std::nullopt);
    EXPECT_EQ(DESCIFRAR("ZZ", "0123456789abcdef"), std::nullopt);
    EXPECT_EQ(CIFRAR("x", ""), std::nullopt);
}

TEST(TextCipher, InstallationKeyFromTheKeyFile)
{
    OwnProgramFolder folder;
    EXPECT_THROW(CIFRAR("x"), ErrorObject);  // no key configured
    // Once the key file holds a CipherKey line, the one-argument forms use it exactly as if it
    // were passed.
    std::ofstream(folder.file(InstallationKeys::fileName)) << "CipherKey=k3y-of-sixteen!!\n";
    const std::string hex = CIFRAR("Murvex");
    EXPECT_EQ(hex, *CIFRAR("Murvex", "k3y-of-sixteen!!"));
    EXPECT_EQ(DESCIFRAR(hex), "Murvex");
}
