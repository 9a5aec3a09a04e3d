#pragma once
// The touch box that a request shows while it waits on the server: what it waits for and a
// "Cancelar" button; cancelling gives the request up and the program goes on without the
// server, with the catalogue of this device.
#include "serverlink/NetworkWait.h"

#include <memory>
#include <string>

// Installs the box as the server link's wait window.
void installNetworkWaitBox();

// A box opened at once while the settings' connection test runs ("Comprobando la conexión
// ..."): it is also the wait window of every request of the test, so cancelling it gives the
// test up. The box closes and the previous wait window comes back when the object goes.
class ConnectionTestBox
{
public:
    explicit ConnectionTestBox(const std::string &server);
    ~ConnectionTestBox();
    ConnectionTestBox(const ConnectionTestBox &) = delete;
    ConnectionTestBox &operator=(const ConnectionTestBox &) = delete;

    static std::string text(const std::string &server);

private:
    struct State;
    std::shared_ptr<State> m_state;
    NetworkWaitFactory m_previous;
};
