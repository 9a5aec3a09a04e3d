#pragma once
// A read-only file whose every read is checked against its size: a read that would
// pass the end raises the file's "damaged" error instead of returning short data.
#include <cstdint>
#include <fstream>
#include <string>

class BoundedFile
{
public:
    explicit BoundedFile(const std::string &fileName);

    const std::string &name() const { return m_name; }
    uint64_t size() const { return m_size; }
    // Exactly length bytes from offset; what names the read in the error if they are not there.
    std::string read(uint64_t offset, uint64_t length, const char *what);
    [[noreturn]] void damaged(const std::string &detail) const;

private:
    std::string m_name;
    std::ifstream m_stream;
    uint64_t m_size = 0;
};

inline uint32_t littleEndian32(const std::string &bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

inline uint16_t littleEndian16(const std::string &bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

inline uint32_t bigEndian32(const std::string &bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

inline uint16_t bigEndian16(const std::string &bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}
