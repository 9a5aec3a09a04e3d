/*
 * Reads memos from a memo file. The block size is the big-endian 16-bit value at byte 6 of the
 * 512-byte header. A memo at block b starts at b × block size with an 8-byte head, and bytes 4–7
 * of that head hold the text's length.
 */
#include "grid/core/FptFile.h"

#include "common/AnsiLiteral.h"

namespace {
constexpr uint32_t headerSize = 512;
}

FptFile::FptFile(const std::string &fileName) : m_file(fileName)
{
    const std::string header = m_file.read(0, headerSize, "cabecera del archivo de memos");
    m_blockSize = bigEndian16(header, 6);
    if (m_blockSize == 0)
        m_file.damaged("tamaño de bloque 0"_ansi);
}

std::string FptFile::Memo(uint32_t block)
{
    if (block == 0)
        return {};
    const uint64_t offset = uint64_t(block) * m_blockSize;
    if (offset < headerSize)
        m_file.damaged("memo dentro de la cabecera");
    const std::string head = m_file.read(offset, 8, "bloque de memo");
    const uint32_t length = bigEndian32(head, 4);
    return m_file.read(offset + 8, length, "texto de memo");
}
