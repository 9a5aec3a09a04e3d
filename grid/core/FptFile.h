#pragma once
// The memo file of a table: blocks of a fixed size, each memo starting at a block with
// its type and length. Block numbers and lengths are checked against the file.
#include "grid/core/BoundedFile.h"

#include <string>

class FptFile
{
public:
    explicit FptFile(const std::string &fileName);

    uint32_t BlockSize() const { return m_blockSize; }
    // The memo that starts at a block; block 0 is no memo (empty text).
    std::string Memo(uint32_t block);

private:
    BoundedFile m_file;
    uint32_t m_blockSize = 0;
};
