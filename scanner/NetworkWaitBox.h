#pragma once
// The touch box that a request shows while it waits on the server: what it waits for and a
// "Cancelar" button; cancelling gives the request up and the program goes on without the
// server, with the catalogue of this device.
#include "serverlink/NetworkWait.h"

// Installs the box as the server link's wait window.
void installNetworkWaitBox();
