#pragma once
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "tests/data/QuietConsole.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Registers the program's module with no password and builds a plain scanner database from
// nothing in the file, as the program does; returns it connected, or null (and the test
// fails) when the build or the connection fails. The caller clears the password source and
// the module registry when done.
inline std::unique_ptr<TSQLiteDataSource> buildScannerDatabase(const std::string &file)
{
    resetModuleRegistry();
    MURVEXINIT();
    TMurvexModule::setPasswordSource([] { return std::string(); });
    QuietConsole console;
    bool success = false;
    CREARSQLITE(success, console, {file, {}}, true, false, false);
    EXPECT_TRUE(success) << "the scanner database was not built";
    if (!success)
        return nullptr;
    auto db = std::make_unique<TSQLiteDataSource>(file, "");
    const bool connected = db->Connect();
    EXPECT_TRUE(connected) << "the scanner database does not open";
    if (!connected)
        return nullptr;
    return db;
}
