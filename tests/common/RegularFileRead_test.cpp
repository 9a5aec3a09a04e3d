/*
 * Checks that readRegularFile refuses a file over the size limit and a named pipe. It returns a
 * Refused outcome with no bytes, and a message that names the path and the cause.
 */
#include "common/AnsiLiteral.h"
#include "common/RegularFileRead.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

// A refusal says, in the program's code page, what was refused and why.
TEST(RegularFileRead, ARefusalNamesTheFileAndItsCause)
{
    TempDir dir;
    const std::string large = dir.file("grande.txt"), fifo = dir.file("tubo");
    // 3000 bytes, above the 2048-byte limit passed below.
    std::ofstream(large) << std::string(3000, 'x');
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {large, "El archivo \"" + large + "\" es demasiado grande: no se leen archivos de más de 2 KB."_ansi},
        {fifo, "El archivo \"" + fifo + "\" no es un archivo normal: no se lee."},
    };
    for (const auto &c : cases) {
        const RegularFileRead read = readRegularFile(c.path, 2048);
        EXPECT_EQ(read.outcome, RegularFileRead::Outcome::Refused) << c.path;
        EXPECT_EQ(read.message, c.message);
        EXPECT_TRUE(read.bytes.empty());
    }
}
