#include "grid/core/BoundedFile.h"

#include "grid/core/TableFileError.h"

// Opens the file in binary mode and takes its size once by seeking to the end. A file that fails
// to open, or whose size cannot be read, raises the Missing error.
BoundedFile::BoundedFile(const std::string &fileName) : m_name(fileName)
{
    m_stream.open(fileName, std::ios::binary);
    if (!m_stream)
        throwTableFileError(TableFileFault::Missing, fileName, {});
    m_stream.seekg(0, std::ios::end);
    const auto end = m_stream.tellg();
    if (end < 0)
        throwTableFileError(TableFileFault::Missing, fileName, {});
    m_size = uint64_t(end);
}

std::string BoundedFile::read(uint64_t offset, uint64_t length, const char *what)
{
    // The test is written as length > size - offset, so offset + length cannot overflow. For
    // example, size 1000, offset 900 and length 200 fails, because 200 > 100.
    if (offset > m_size || length > m_size - offset)
        damaged(std::string(what) + " fuera del archivo");
    std::string bytes(size_t(length), '\0');
    // Clears the end-of-file and fail flags left by an earlier read, so the seek works.
    m_stream.clear();
    m_stream.seekg(std::streamoff(offset));
    // A length of 0 returns an empty string without reading.
    if (length > 0 && !m_stream.read(bytes.data(), std::streamsize(length)))
        damaged(std::string(what) + " ilegible");
    return bytes;
}

void BoundedFile::damaged(const std::string &detail) const
{
    throwTableFileError(TableFileFault::Damaged, m_name, detail);
}
