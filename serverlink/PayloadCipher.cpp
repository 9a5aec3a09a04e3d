#include "serverlink/PayloadCipher.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The low-level Blowfish calls stay available in OpenSSL 3 without the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

struct PayloadCipher::Schedule
{
    BF_KEY key;
};

PayloadCipher::PayloadCipher(const std::string &key) : m_schedule(new Schedule)
{
    BF_set_key(&m_schedule->key, int(key.size()), reinterpret_cast<const unsigned char *>(key.data()));
}

PayloadCipher::~PayloadCipher()
{
    OPENSSL_cleanse(&m_schedule->key, sizeof m_schedule->key);
    delete m_schedule;
}

std::string PayloadCipher::encrypt(const std::string &plain) const
{
    std::string out = plain;
    if (out.size() % BF_BLOCK)
        out.append(BF_BLOCK - out.size() % BF_BLOCK, '\0');
    for (size_t at = 0; at < out.size(); at += BF_BLOCK) {
        auto *block = reinterpret_cast<unsigned char *>(out.data() + at);
        BF_ecb_encrypt(block, block, &m_schedule->key, BF_ENCRYPT);
    }
    return out;
}

namespace {

uint32_t loadBigEndian(const char *at)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(at);
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void storeBigEndian(char *at, uint32_t value)
{
    auto *bytes = reinterpret_cast<unsigned char *>(at);
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

constexpr size_t ShareBytes = size_t(256) << 10;
constexpr unsigned MaxShares = 4;

// A large answer (a catalogue page runs to megabytes) is shared out among helper threads:
// work(begin, end) runs on [0, size) cut in shares of whole units, the calling thread taking
// the first one. A helper that cannot be started leaves its share to the calling thread.
// Answers whether every share's work answered true.
template <class Work>
bool shareOut(size_t size, size_t unit, const Work &work)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t shares = std::min<size_t>({MaxShares, cores, size / ShareBytes});
    if (shares < 2)
        return work(size_t(0), size);
    const size_t shareSize = (size / shares + unit - 1) / unit * unit;
    std::vector<std::thread> helpers;
    helpers.reserve(shares - 1);
    std::atomic<bool> allDone{true};
    for (size_t at = shareSize; at < size; at += shareSize) {
        const size_t end = std::min(size, at + shareSize);
        const auto share = [&work, &allDone, at, end] {
            if (!work(at, end))
                allDone = false;
        };
        try {
            helpers.emplace_back(share);
        } catch (const std::system_error &) {
            share();
        }
    }
    if (!work(size_t(0), std::min(size, shareSize)))
        allDone = false;
    for (std::thread &helper : helpers)
        helper.join();
    return allDone;
}

}  // namespace

void PayloadCipher::decipherInPlace(char *data, size_t size) const
{
    shareOut(size, BF_BLOCK, [this, data](size_t begin, size_t end) {
        decipherRange(data + begin, end - begin);
        return true;
    });
}

void PayloadCipher::decipherRange(char *data, size_t size) const
{
    // ECB blocks are independent: four are deciphered side by side, so that their rounds
    // overlap in the processor instead of waiting on each other. The rounds are those of
    // BF_decrypt on the same key schedule; the blocks left over go through OpenSSL itself.
    constexpr int Lanes = 4;
    const BF_KEY &key = m_schedule->key;
    const auto *S = key.S;
    const auto F = [S](uint32_t x) {
        return ((uint32_t(S[x >> 24]) + uint32_t(S[256 + ((x >> 16) & 0xFF)])) ^ uint32_t(S[512 + ((x >> 8) & 0xFF)])) +
               uint32_t(S[768 + (x & 0xFF)]);
    };
    size_t at = 0;
    for (; at + Lanes * BF_BLOCK <= size; at += Lanes * BF_BLOCK) {
        uint32_t left[Lanes], right[Lanes];
#pragma GCC unroll 4
        for (int k = 0; k < Lanes; ++k) {
            left[k] = loadBigEndian(data + at + k * BF_BLOCK) ^ uint32_t(key.P[BF_ROUNDS + 1]);
            right[k] = loadBigEndian(data + at + k * BF_BLOCK + 4);
        }
#pragma GCC unroll 8
        for (int round = BF_ROUNDS; round >= 2; round -= 2) {
#pragma GCC unroll 4
            for (int k = 0; k < Lanes; ++k)
                right[k] ^= uint32_t(key.P[round]) ^ F(left[k]);
#pragma GCC unroll 4
            for (int k = 0; k < Lanes; ++k)
                left[k] ^= uint32_t(key.P[round - 1]) ^ F(right[k]);
        }
#pragma GCC unroll 4
        for (int k = 0; k < Lanes; ++k) {
            storeBigEndian(data + at + k * BF_BLOCK, right[k] ^ uint32_t(key.P[0]));
            storeBigEndian(data + at + k * BF_BLOCK + 4, left[k]);
        }
    }
    for (; at + BF_BLOCK <= size; at += BF_BLOCK) {
        auto *block = reinterpret_cast<unsigned char *>(data + at);
        BF_ecb_encrypt(block, block, &key, BF_DECRYPT);
    }
}

std::string PayloadCipher::decryptBlocks(const std::string &cipherText) const
{
    std::string out = cipherText;
    decipherInPlace(out.data(), out.size());
    return out;
}

std::optional<std::string> PayloadCipher::decryptAnswer(const std::string &base64Text, char fill) const
{
    std::string plain = base64Text;
    if (!decryptAnswerInPlace(plain, fill))
        return std::nullopt;
    return plain;
}

bool PayloadCipher::decryptAnswerInPlace(std::string &text, char fill) const
{
    if (!base64DecodeInPlace(text) || text.size() % BF_BLOCK)
        return false;
    decipherInPlace(text.data(), text.size());
    size_t length = text.size();
    while (length > 0 && text[length - 1] == fill)
        --length;
    text.resize(length);
    return true;
}

namespace {

// Base64 character classes: 0..63 for the alphabet, and the three others.
constexpr int8_t Skip = -1, Pad = -2, Bad = -3;

struct Base64Table
{
    int8_t value[256];
    constexpr Base64Table() : value()
    {
        for (int8_t &v : value)
            v = Bad;
        for (int i = 0; i < 26; ++i) {
            value['A' + i] = int8_t(i);
            value['a' + i] = int8_t(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            value['0' + i] = int8_t(52 + i);
        value[int('+')] = 62;
        value[int('/')] = 63;
        value[int('=')] = Pad;
        for (char c : {' ', '\t', '\r', '\n'})
            value[int(c)] = Skip;
    }
};
constexpr Base64Table base64Table;

// The plain form of a large answer: whole groups of the alphabet only, "=" at most in the
// last group. Its groups are decoded by shares over the text itself; false, with the text
// left as it was, for any other form.
bool base64DecodeShared(std::string &text);

bool base64DecodeSerial(std::string &text);

}  // namespace

bool base64DecodeInPlace(std::string &text)
{
    return base64DecodeShared(text) || base64DecodeSerial(text);
}

namespace {

bool base64DecodeShared(std::string &text)
{
    const size_t size = text.size();
    if (size < 2 * ShareBytes || size % 4)
        return false;
    // The last group, which may hold the padding, goes through the serial decoding.
    std::string last = text.substr(size - 4);
    if (!base64DecodeSerial(last))
        return false;
    const size_t groupChars = size - 4;
    auto *data = reinterpret_cast<unsigned char *>(text.data());
    const auto value = [data](size_t at) { return base64Table.value[data[at]]; };
    const bool plain = shareOut(groupChars, 4, [&value](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r)
            if (value(r) < 0)
                return false;
        return true;
    });
    if (!plain)
        return false;
    // Each share is decoded over the start of its own characters (the bytes never overtake
    // the characters read), then moved down to its place: no second copy of the answer.
    std::vector<std::pair<size_t, size_t>> decoded;  // each share's start and end
    decoded.reserve(MaxShares);                      // no allocation inside a helper
    std::mutex guard;
    shareOut(groupChars, 4, [data, &value, &decoded, &guard](size_t begin, size_t end) {
        unsigned char *to = data + begin;
        for (size_t r = begin; r < end; r += 4) {
            const unsigned group = unsigned(value(r)) << 18 | unsigned(value(r + 1)) << 12 |
                                   unsigned(value(r + 2)) << 6 | unsigned(value(r + 3));
            *to++ = static_cast<unsigned char>(group >> 16);
            *to++ = static_cast<unsigned char>(group >> 8);
            *to++ = static_cast<unsigned char>(group);
        }
        const std::lock_guard lock(guard);
        decoded.emplace_back(begin, end);
        return true;
    });
    std::sort(decoded.begin(), decoded.end());
    for (const auto &[begin, end] : decoded)
        std::memmove(data + begin / 4 * 3, data + begin, (end - begin) / 4 * 3);
    const size_t written = groupChars / 4 * 3;
    text.replace(written, std::string::npos, last);
    return true;
}

bool base64DecodeSerial(std::string &text)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const size_t rawSize = text.size();
    size_t skipped = 0;
    for (size_t r = 0; r < rawSize; ++r)
        skipped += base64Table.value[in[r]] == Skip;
    // Padding rules count the characters that are not skipped.
    const size_t size = rawSize - skipped;

    // The output never overtakes the input: 3 bytes are written for every 4 characters read.
    char *out = text.data();
    size_t written = 0, index = 0;
    unsigned buffer = 0;
    int bits = 0;
    for (size_t r = 0; r < rawSize; ++r) {
        if (bits == 0 && r + 4 <= rawSize) {
            const int a = base64Table.value[in[r]], b = base64Table.value[in[r + 1]],
                      c = base64Table.value[in[r + 2]], d = base64Table.value[in[r + 3]];
            if ((a | b | c | d) >= 0) {
                const unsigned group = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
                out[written++] = char(group >> 16);
                out[written++] = char(group >> 8);
                out[written++] = char(group);
                r += 3;
                index += 4;
                continue;
            }
        }
        const int d = base64Table.value[in[r]];
        if (d == Skip)
            continue;
        if (d == Bad)
            return false;
        if (d == Pad) {
            // One "=" as the last character, or two as the last two, of a length that is a
            // multiple of 4.
            if (size % 4 != 0)
                return false;
            if (index + 1 == size)
                break;
            if (index + 2 != size)
                return false;
            size_t next = r + 1;
            while (base64Table.value[in[next]] == Skip)
                ++next;
            if (in[next] != '=')
                return false;
            break;
        }
        buffer = buffer << 6 | unsigned(d);
        bits += 6;
        ++index;
        if (bits >= 8) {
            bits -= 8;
            out[written++] = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    text.resize(written);
    return true;
}

}  // namespace
