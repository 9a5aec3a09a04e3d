/*
 * Computes SHA-1 step by step: input gathers bytes into a 64-byte block, and each full block is
 * hashed into the five-word state. result pads the last block once and reads the digest out of the
 * state. A flag is set by input after result or by an overflowing bit count, and it makes result
 * return zeros until reset.
 */
#include "common/Sha1.h"

#include "common/HexText.h"

namespace {
// Called only with 1, 5 and 30; a count of 0 would shift by 32, which C++ leaves undefined.
uint32_t rotateLeft(uint32_t word, int bits)
{
    return (word << bits) | (word >> (32 - bits));
}
}

void Sha1::reset()
{
    // The standard's initial hash values.
    m_state = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    m_bitLength = 0;
    m_blockUsed = 0;
    m_computed = false;
    m_corrupted = false;
}

void Sha1::input(std::string_view bytes)
{
    if (m_computed)
        m_corrupted = true;
    if (m_corrupted)
        return;
    for (char c : bytes) {
        m_block[m_blockUsed++] = uint8_t(c);
        const uint64_t before = m_bitLength;
        m_bitLength += 8;
        if (m_bitLength < before) {  // the bit count wrapped around
            m_corrupted = true;
            return;
        }
        if (m_blockUsed == 64)
            processBlock();
    }
}

void Sha1::processBlock()
{
    static const uint32_t constants[] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t words[80];
    for (int t = 0; t < 16; ++t)
        words[t] = uint32_t(m_block[t * 4]) << 24 | uint32_t(m_block[t * 4 + 1]) << 16 |
                   uint32_t(m_block[t * 4 + 2]) << 8 | uint32_t(m_block[t * 4 + 3]);
    // Expands the 16 big-endian message words into the 80-word schedule that the standard defines.
    for (int t = 16; t < 80; ++t)
        words[t] = rotateLeft(words[t - 3] ^ words[t - 8] ^ words[t - 14] ^ words[t - 16], 1);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        // Rounds 0-19 use the choice function, 20-39 and 60-79 use parity, and 40-59 use majority;
        // constants[t / 20] picks the matching round constant.
        if (t < 20)
            f = (b & c) | (~b & d);
        else if (t < 40 || t >= 60)
            f = b ^ c ^ d;
        else
            f = (b & c) | (b & d) | (c & d);
        const uint32_t temp = rotateLeft(a, 5) + f + e + words[t] + constants[t / 20];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_blockUsed = 0;
}

void Sha1::pad()
{
    // A 0x80 byte, zeros up to 56 bytes of the block (a second block when there is no room
    // for the length), then the bit length big-endian.
    m_block[m_blockUsed++] = 0x80;
    // The 0x80 byte may leave no room for the 8-byte length. With 55 bytes the block reaches 56
    // and everything fits; with 56 bytes it reaches 57, so this block is zero-filled and hashed,
    // and the length goes into a second block.
    if (m_blockUsed > 56) {
        while (m_blockUsed < 64)
            m_block[m_blockUsed++] = 0;
        processBlock();
    }
    while (m_blockUsed < 56)
        m_block[m_blockUsed++] = 0;
    for (int i = 0; i < 8; ++i)
        m_block[56 + i] = uint8_t(m_bitLength >> (56 - 8 * i));
    m_blockUsed = 64;
    processBlock();
}

std::array<uint8_t, 20> Sha1::result()
{
    std::array<uint8_t, 20> digest{};
    if (m_corrupted)
        return digest;
    if (!m_computed) {
        pad();
        // Clears the message bytes. Later calls return the same digest from the state without
        // padding again.
        m_block.fill(0);
        m_computed = true;
    }
    for (int i = 0; i < 20; ++i)
        digest[i] = uint8_t(m_state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string sha1Hex(std::string_view bytes)
{
    Sha1 sha;
    sha.input(bytes);
    const auto digest = sha.result();
    return toHexText(std::string_view(reinterpret_cast<const char *>(digest.data()), digest.size()));
}

std::string SHA1(const Value &text)
{
    return sha1Hex(text.isText() ? text.text() : std::string());
}
