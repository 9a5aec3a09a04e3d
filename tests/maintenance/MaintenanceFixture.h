#pragma once
// Every maintenance test works in a fresh folder: program folder, temporary folder and
// the folder of "Error.log" all point there, and the hooks start empty.
#include "TempDir.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/MaintenanceSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class MaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const std::string &name) const { return m_folder.file(name); }
    const std::string &folder() const { return m_folder.path(); }

    TempDir m_folder;
};

// Processes events until the condition holds or the time runs out.
bool waitUntil(const std::function<bool()> &condition, int msec = 15000);

// A configuration record in memory.
class MemoryConfig : public MaintenanceConfig
{
public:
    double version = 0;
    Date lastLogin;
    double versionTarifas() const override { return version; }
    Date tarifasUpdate() const override { return lastLogin; }
    void setVersionTarifas(double value) override { version = value; }
};

// The price-list password of the key file that the price-list tests write.
inline constexpr const char *testPriceListPassword = "Tarifas-Prueba-16";

// A maintenance test with a folder for the test server to serve, a key file with the
// price-list password and a price list at version 12 checked today; closing the price list
// and ending the program are counted.
class PriceListUpdateTest : public MaintenanceTest
{
protected:
    void SetUp() override;

    std::string served;
    MemoryConfig config;
    int closed = 0;
    int ended = 0;
};

// A ZIP archive with the given entries (name, bytes), deflated.
void writeZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries);
// The bytes of a price-list database under the password, with articles enough to reach at
// least the given size; the seed varies the articles.
std::string priceListDatabase(size_t minimumSize, unsigned seed = 1,
                              const std::string &password = testPriceListPassword);
// Writes the program folder's key file with the test's price-list password.
void writePriceListKey(const std::string &folder);
// Bytes that do not compress much.
std::string noise(size_t size, unsigned seed = 1);
std::string readFile(const std::string &path);
