#pragma once
// What a request shows while it waits on the network. The server link has no screen of its
// own: the program installs a factory that opens a cancellable "waiting for ..." window. A
// request that has waited networkWaitDelayMs opens one (when a factory is installed), lets
// the user's input through to it while it waits, and gives up at once when it is cancelled.
#include <functional>
#include <memory>
#include <string>

class NetworkWait
{
public:
    virtual ~NetworkWait() = default;
    virtual bool cancelled() const = 0;
};

using NetworkWaitFactory = std::function<std::unique_ptr<NetworkWait>(const std::string &text)>;

inline constexpr int networkWaitDelayMs = 700;

// Installs the factory; none puts the silent wait back. Answers the one in force before.
NetworkWaitFactory setNetworkWaitFactory(NetworkWaitFactory factory);

// The text of the wait window for a request to the host (Windows-1252).
std::string networkWaitText(const std::string &host);

// The requests made while a span lives are one wait for the person (a connection and its
// login, a download, a send): the window the first of them opens stays until the outermost
// span ends, and the later ones wait in it, so that it never closes and opens again between
// them. Spans nest; on the main thread only.
class NetworkWaitSpan
{
public:
    NetworkWaitSpan();
    ~NetworkWaitSpan();
    NetworkWaitSpan(const NetworkWaitSpan &) = delete;
    NetworkWaitSpan &operator=(const NetworkWaitSpan &) = delete;
};

// Runs the event loop until done() holds; after networkWaitDelayMs with a factory installed a
// wait window opens. Answers false when the user cancelled (done() may still be false then);
// until the program is back in its event loop, later waits then give up at once.
// On any thread but the program's main one the wait is silent: no window, no giving up.
bool waitOnNetwork(const std::function<bool()> &done, const std::string &host);
