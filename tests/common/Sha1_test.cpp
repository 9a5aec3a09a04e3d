/*
 * Tests the SHA1 helper against known digests and against OpenSSL's SHA1. Digests are written as
 * 40 uppercase hex digits. Inputs span block edges, embedded NUL bytes and all 256 byte values.
 * The Sha1 class takes input in pieces, and a Value that is not text hashes as empty input.
 */
#include "common/Sha1.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

namespace {
std::string openSslDigest(const std::string &bytes)
{
    // Each digest byte is written high nibble first in uppercase, the same form the helper
    // returns.
    unsigned char digest[SHA_DIGEST_LENGTH];
    ::SHA1(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), digest);
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest)
        text += {hex[byte >> 4], hex[byte & 15]};
    return text;
}
}

TEST(Sha1, KnownDigests)
{
    EXPECT_EQ(SHA1(std::string_view()), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(SHA1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(SHA1(std::string(1000000, 'a')), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(Sha1, AgreesWithOpenSslAcrossBlockBoundaries)
{
    // 55, 56 and 64 bytes sit at the edges of the padding: 56 needs a second block.
    std::vector<std::string> inputs = {"", std::string(56, 'a'), std::string("a\0b\0", 4), std::string(1, '\0')};
    for (size_t length : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000})
        inputs.push_back(std::string(length, 'x'));
    std::string allBytes;
    // Every byte value from 0 to 255 once, including NUL and bytes above 127.
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    inputs.push_back(allBytes);
    for (const auto &input : inputs)
        EXPECT_EQ(SHA1(input), openSslDigest(input)) << "length " << input.size();
}

TEST(Sha1, NulBytesAreHashedOverTheWholeLength)
{
    const std::string withNul("clave\0oculta", 12);
    EXPECT_NE(SHA1(withNul), SHA1("clave"));
    EXPECT_EQ(SHA1(withNul), openSslDigest(withNul));
}

TEST(Sha1, PiecewiseInputAndNonText)
{
    Sha1 sha;
    sha.input("ab");
    sha.input("c");
    const auto digest = sha.result();
    // The first and last bytes of the "abc" digest, so two pieces hash the same as the whole text.
    EXPECT_EQ(digest[0], 0xA9);
    EXPECT_EQ(digest[19], 0x9D);
    // A number hashes the same as empty input.
    EXPECT_EQ(SHA1(Value(12)), SHA1(std::string_view()));
    EXPECT_EQ(SHA1(Value("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}
