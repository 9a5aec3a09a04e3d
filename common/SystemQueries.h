#pragma once
// Queries of the operating system: the kind of a drive, whether a path is a folder and
// the machine's local IPv4 address.
#include <string>
#include <string_view>
#include <vector>

// Kinds of drive, numbered as the program has always stored them.
enum DriveType { DriveUnknown = 0, DriveNoRoot = 1, DriveRemovable = 2, DriveFixed = 3, DriveNetwork = 4,
                 DriveCdRom = 5, DriveRamDisk = 6 };

// The kind of the file system that holds the path; DriveNoRoot when the path does not exist.
int GETDRIVETYPE(std::string_view root);

// True when the path exists and is a folder; an unreadable path counts as no folder.
bool LISDIR(std::string_view path);

// One network adapter as the local-address choice sees it: its first IPv4 address and
// the first gateway reached through it ("0.0.0.0" when it has none).
struct NetworkAdapter
{
    std::string address;
    std::string gateway;
};

// The adapters of this machine in interface order (loopback left out).
std::vector<NetworkAdapter> networkAdapters();
// The address of the first adapter whose address and gateway agree in their first
// 8 characters (192.168. in both); adapters without a gateway are skipped. Empty when
// none qualifies.
std::string chooseLocalIp(const std::vector<NetworkAdapter> &adapters);
// The machine's IPv4 address in dotted form, or the empty text.
std::string GETLOCALIP();
