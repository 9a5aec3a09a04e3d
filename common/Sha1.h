#pragma once
// The SHA-1 message digest (FIPS 180), computed in the manner of the reference routines:
// reset, input bytes, result.
#include "common/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Sha1
{
public:
    Sha1() { reset(); }
    void reset();
    void input(std::string_view bytes);
    // The 20 digest bytes; input after this is refused. All zero when the input was longer
    // than the 64-bit bit count can hold.
    std::array<uint8_t, 20> result();
    bool failed() const { return m_corrupted; }

private:
    void processBlock();
    void pad();

    std::array<uint32_t, 5> m_state{};
    uint64_t m_bitLength = 0;
    std::array<uint8_t, 64> m_block{};
    size_t m_blockUsed = 0;
    bool m_computed = false;
    bool m_corrupted = false;
};

// The digest of the bytes (NUL bytes included) as 40 upper-case hexadecimal digits;
// 40 zeros when the digest failed.
std::string sha1Hex(std::string_view bytes);
// The same for a text value; a value that is not a text counts as the empty input.
std::string SHA1(const Value &text);
