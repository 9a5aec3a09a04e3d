/*
 * Builds temporary file names from a folder, up to three prefix characters and a four-digit
 * hexadecimal number. A nonzero unique only names that number. Zero draws a random start and lets
 * createFirstFreeFile try successive numbers through the callback.
 */
#include "common/TempFileName.h"

#include "common/Ansi.h"
#include "common/FirstFreeFile.h"
#include "common/PathProcs.h"

#include <QDir>
#include <QRandomGenerator>

#include <cstdio>

namespace {

std::string nameOf(const std::string &folder, const std::string &prefix, unsigned unique)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04X", unique & 0xFFFF);
    return ADDSLASH(folder, '/') + prefix.substr(0, 3) + number + ".TMP";
}

}  // namespace

std::string TempFileNameC(const std::string &folder, const std::string &prefix, unsigned unique)
{
    const std::string base = folder.empty() ? fromQt(QDir::tempPath()) : folder;
    if (unique != 0)
        return nameOf(base, prefix, unique);
    const unsigned start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    return createFirstFreeFile(0xFFFF, [&](int attempt) {
        // Keeps every number in 1 to 0xFFFF, wrapping from 0xFFFF back to 1, so "0000" is never
        // tried.
        return nameOf(base, prefix, (start + unsigned(attempt) - 1) % 0xFFFF + 1);
    });
}
