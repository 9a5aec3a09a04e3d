#pragma once
// The Wi-Fi renewal of the main window: two commands from the program's INI file
// (section "WIFI", keys "Liberar" and "Renovar"), each a program and its arguments run
// without a shell, waited for while the caller's wait box stays open and ended when it
// is closed.
#include <functional>
#include <string>

namespace WifiWords {
inline constexpr const char *section = "WIFI";
inline constexpr const char *releaseKey = "Liberar";
inline constexpr const char *renewKey = "Renovar";
inline constexpr const char *defaultRelease = "nmcli radio wifi off";
inline constexpr const char *defaultRenew = "nmcli radio wifi on";
}  // namespace WifiWords

struct WifiCommands
{
    std::string release;
    std::string renew;
};

// The configured commands, or the defaults when the INI file has none.
WifiCommands wifiCommands();

// Starts the command (split into program and arguments, no shell) and processes window
// events until it ends or keepWaiting() answers false; a command still running then is
// ended. True when the command ran to its end; false when it could not be started, was
// empty, or was ended.
bool runCommandWhile(const std::string &command, const std::function<bool()> &keepWaiting);
