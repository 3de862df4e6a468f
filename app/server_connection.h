// Network mode's server connection, made by every window creation and
// released with the window.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// ConnectServer's result when ZANTOSERVER asked for an announced engine-sim
// and none answered within the wait.
inline constexpr std::int32_t kNoEngineSimAnnounced = 4;
// What the failed window creation then shows.
inline constexpr const char* kNoEngineSimError =
    "initialization failed.\r\n\r\nNo engine-sim announced itself on this network within 5 s. Check that engine-sim "
    "runs with --tcp and --listen (for example --listen 0.0.0.0: on this PC's loopback only it announces nothing), "
    "that its PC has the name given after the * of ZANTOSERVER, and that this PC's firewall lets UDP port 28777 in.";

// What the failed window creation shows instead when the search could not
// listen at all (the port held, no network, no permission): reason is the
// system's, as the receiver gives it.
std::string CannotListenError(const std::string& reason);

// The box's text for the last kNoEngineSimAnnounced: kNoEngineSimError, or
// CannotListenError with the reason. Valid until the next ConnectServer.
const char* SearchFailureText();

// Network mode only: makes a new NetExchange and NetClient, gives the client
// ServerPort, then ServerAddress, and connects (blocking until the system
// connects or gives up). 0 when connected. When not: the panel window's
// title becomes NotConnectedTitle() and the result is 3; the unconnected
// client is kept, so queries on it give 0. Errors of the port, the address
// or the socket (ENxSocketError, EConvertError) are not caught.
// A ServerAddress of "*" or "*NAME" (data/server_search.h) first listens up
// to 5 s for engine-sim's announcement, and connects to the address it came
// from once an engine-sim answered there, at the announced data-server port
// when ServerPort is "*". What the first search found is kept for the rest
// of the run: later creations connect there at once. None found, or no
// listening at all: the title as above, and the result is
// kNoEngineSimAnnounced (SearchFailureText says which).
std::int32_t ConnectServer();

// In network mode with a connected NetClient: frees NetExchange, then
// NetClient, which closes the connection. Otherwise nothing.
void ReleaseServer();

}  // namespace panel
