/*
 * Helpers shared by the data tests. runCommand runs a shell line through popen, captures its
 * output and reports success by exit status. The script runners build their command lines with
 * shellQuote and pass the password in the MVX_TEST_PASSWORD environment variable, with stderr
 * merged into the output. execText runs SQL on an open handle, and fileBytes reads the start of a
 * file.
 */
#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {
std::string runCommand(const std::string &command, bool *ok)
{
    std::string output;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (ok)
            *ok = false;
        return {};
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    // ok is true only for a normal exit with status 0; a failed popen also sets it false.
    const int status = ::pclose(pipe);
    if (ok)
        *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Trailing line breaks are trimmed so callers can compare the output with plain strings.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}
}

std::string shellQuote(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string runEncStream(const std::string &password, const std::string &arguments, bool *ok)
{
    // arguments are inserted unquoted; callers quote them themselves.
    return runCommand("MVX_TEST_PASSWORD=" + shellQuote(password) + " /usr/bin/python3 " +
                          shellQuote(std::string(TEST_SOURCE_DIR) + "/enc_stream.py") + " " + arguments + " 2>&1",
                      ok);
}

std::string runPageScan(const std::string &password, const std::string &file, int columns, bool withRowIds)
{
    bool ok = false;
    const std::string output = runCommand("MVX_TEST_PASSWORD=" + shellQuote(password) + " /usr/bin/python3 " +
                                              shellQuote(std::string(TEST_SOURCE_DIR) + "/page_scan.py") +
                                              (withRowIds ? " rows " : " records ") + shellQuote(file) + " " +
                                              std::to_string(columns) + " 2>&1",
                                          &ok);
    // On failure the returned text starts with a marker so a comparison fails with the script's
    // output visible.
    return ok ? output : "page_scan.py failed: " + output;
}

std::string runSqliteCli(const std::string &file, const std::string &sql, bool *ok)
{
    return runCommand("sqlite3 " + shellQuote(file) + " " + shellQuote(sql) + " 2>&1", ok);
}

std::string execText(sqlite3 *db, const std::string &sql, int *rcOut)
{
    std::string result;
    char *message = nullptr;
    int rc = sqlite3_exec(
        db, sql.c_str(),
        [](void *out, int columns, char **values, char **) {
            *static_cast<std::string *>(out) = columns > 0 && values[0] ? values[0] : "";
            return 0;
        },
        &result, &message);
    // With rcOut the caller checks the code; otherwise a non-OK code fails the current test with
    // the SQL and message.
    if (rcOut)
        *rcOut = rc;
    else
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    return result;
}

std::string fileBytes(const std::string &path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // substr clamps to the file size; a missing file gives "".
    return data.substr(0, count);
}
