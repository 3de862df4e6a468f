// Network mode's server connection, made by every window creation and
// released with the window.
#pragma once

#include <cstdint>

namespace panel {

// Network mode only: makes a new NetExchange and NetClient, gives the client
// ServerPort, then ServerAddress, and connects (blocking until the system
// connects or gives up). 0 when connected. When not: the panel window's
// title becomes NotConnectedTitle() and the result is 3; the unconnected
// client is kept, so queries on it give 0. Errors of the port, the address
// or the socket (ENxSocketError, EConvertError) are not caught.
std::int32_t ConnectServer();

// In network mode with a connected NetClient: frees NetExchange, then
// NetClient, which closes the connection. Otherwise nothing.
void ReleaseServer();

}  // namespace panel
