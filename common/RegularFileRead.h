#pragma once
// Reading a whole file from a folder that other people can write: only a regular file is
// read, and only up to a size limit, so a planted link to a device, a FIFO or a huge file
// can neither block the program nor take its memory.
#include <cstddef>
#include <string>

struct RegularFileRead
{
    enum class Outcome { Read, Missing, Refused };
    Outcome outcome = Outcome::Missing;
    std::string bytes;    // the content when read
    std::string message;  // why a file was refused, in Spanish (Windows-1252)
};

// Reads the file at path (a link is followed). Missing: no such file or it cannot be
// opened. Refused: not a regular file, or larger than limit bytes.
RegularFileRead readRegularFile(const std::string &path, size_t limit);
// The same checks, but only the first `length` bytes are read (all of a shorter file): for
// what stands at the top of a file, such as a header or a description.
RegularFileRead readRegularFileStart(const std::string &path, size_t limit, size_t length);
