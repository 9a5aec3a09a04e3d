/*
 * Tests the local address choice, this machine's local address and folder and drive queries. The
 * choice is fed pairs of address and gateway, and the tests pin down which address wins. The
 * queries on the real machine accept either outcome the machine can give.
 */
#include "common/SystemQueries.h"
#include "TempDir.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

TEST(SystemQueries, LocalAddressChoice)
{
    // With no pairs there is nothing to choose from, so the result is empty.
    EXPECT_EQ(chooseLocalIp({}), "");
    EXPECT_EQ(chooseLocalIp({{"10.0.0.7", "10.0.0.1"}}), "");  // the eighth characters differ
    EXPECT_EQ(chooseLocalIp({{"192.168.1.34", "192.168.1.1"}}), "192.168.1.34");
    EXPECT_EQ(chooseLocalIp({{"192.168.1.34", "0.0.0.0"}}), "");
    EXPECT_EQ(chooseLocalIp({{"10.0.0.7", "10.0.0.1"}, {"172.16.5.9", "0.0.0.0"}, {"192.168.7.2", "192.168.7.1"},
                             {"192.168.9.2", "192.168.9.1"}}),
              "192.168.7.2");
}

TEST(SystemQueries, LocalAddressOfThisMachineIsEmptyOrDotted)
{
    // A machine with no suitable address gives an empty result, and then there is nothing to
    // check.
    const std::string address = GETLOCALIP();
    if (address.empty())
        return;
    const QRegularExpression dotted("^\\d+\\.\\d+\\.\\d+\\.\\d+$");
    EXPECT_TRUE(dotted.match(QString::fromStdString(address)).hasMatch()) << address;
}

TEST(SystemQueries, FoldersAndDrives)
{
    TempDir dir;
    EXPECT_TRUE(LISDIR(dir.path()));
    EXPECT_FALSE(LISDIR(dir.file("missing")));
    EXPECT_FALSE(LISDIR(""));
    // A path that doesn't exist has no root to classify. The root folder always has a known kind.
    EXPECT_EQ(GETDRIVETYPE(dir.file("missing")), DriveNoRoot);
    EXPECT_NE(GETDRIVETYPE("/"), DriveNoRoot);
    EXPECT_NE(GETDRIVETYPE("/"), DriveUnknown);
}
