/*
 * Answers system queries through Qt and the kernel's files. The drive kind comes from the
 * file-system type and the mount point. The local address comes from pairing each adapter's first
 * IPv4 address with a gateway from the routing table. GETLOCALIP runs networkAdapters, which calls
 * gatewaysByInterface, and then passes the result to chooseLocalIp.
 */
#include "common/SystemQueries.h"

#include "common/CallByName.h"
#include "common/PathProcs.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <arpa/inet.h>

#include <map>

namespace {
// Optional callers look it up by name.
const FunctionRegistration localIpByName("GETLOCALIP", [](const Arguments &) { return Value(GETLOCALIP()); });
}

int GETDRIVETYPE(std::string_view root)
{
    const QString path = nativePath(root);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return DriveNoRoot;
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return DriveUnknown;
    // The type is lower-cased and tested in order: network file systems, then optical discs, then
    // memory-backed file systems. Only the remaining types are told apart by their mount point.
    const QByteArray type = storage.fileSystemType().toLower();
    static const char *const network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs"};
    for (const char *t : network)
        if (type == t)
            return DriveNetwork;
    if (type == "iso9660" || type == "udf")
        return DriveCdRom;
    if (type == "tmpfs" || type == "ramfs")
        return DriveRamDisk;
    const QString mountPoint = storage.rootPath();
    if (mountPoint.startsWith("/media/") || mountPoint.startsWith("/run/media/"))
        return DriveRemovable;
    return DriveFixed;
}

bool LISDIR(std::string_view path)
{
    if (path.empty())
        return false;
    return QFileInfo(nativePath(path)).isDir();
}

namespace {
// Interface name -> first gateway, from the kernel's routing table.
std::map<QString, std::string> gatewaysByInterface()
{
    std::map<QString, std::string> gateways;
    QFile routes("/proc/net/route");
    if (!routes.open(QIODevice::ReadOnly | QIODevice::Text))
        return gateways;
    QTextStream in(&routes);
    // The columns are interface, destination and gateway, with the gateway as eight hexadecimal
    // digits.
    in.readLine();  // heading
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        bool ok = false;
        const quint32 gateway = fields[2].toUInt(&ok, 16);
        // A zero gateway marks a route without a gateway. An interface already in the map keeps
        // the gateway of its first row.
        if (!ok || gateway == 0 || gateways.count(fields[0]))
            continue;
        in_addr address{};
        // The hex text gives the address bytes as the kernel stores them, so the parsed number
        // goes into s_addr unchanged for inet_ntop to print.
        address.s_addr = gateway;  // the table holds it in network byte order
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text))
            gateways[fields[0]] = text;
    }
    return gateways;
}
}

std::vector<NetworkAdapter> networkAdapters()
{
    std::vector<NetworkAdapter> adapters;
    const auto gateways = gatewaysByInterface();
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            auto gateway = gateways.find(interface.name());
            adapters.push_back({entry.ip().toString().toStdString(),
                                gateway == gateways.end() ? std::string("0.0.0.0") : gateway->second});
            // Only the first IPv4 address of an interface is taken; an interface without one adds
            // no adapter.
            break;
        }
    }
    return adapters;
}

std::string chooseLocalIp(const std::vector<NetworkAdapter> &adapters)
{
    for (const NetworkAdapter &adapter : adapters) {
        if (adapter.gateway == "0.0.0.0" || adapter.gateway.empty())
            continue;
        // Both texts are cut to 8 characters, or to their length when shorter, before they are
        // compared.
        if (adapter.address.compare(0, 8, adapter.gateway, 0, 8) == 0)
            return adapter.address;
    }
    return {};
}

std::string GETLOCALIP()
{
    return chooseLocalIp(networkAdapters());
}
