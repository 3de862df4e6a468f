// Network mode's value query: each engine value asked of the data server as
// a text request on the panel's one TCP connection, its reply read back as a
// decimal text ended by a zero byte. Everything blocks the render loop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/simulator_aircraft.h"
#include "net/NxDataExchange_0.h"
#include "runtime/engine_readings.h"

namespace panel {

// The panel's connection to the data server and its data-exchange object:
// made by every window creation in network mode (ConnectServer), freed with
// the window when connected (ReleaseServer); null in simulator-link mode.
extern std::unique_ptr<TNxTcpBlockClient> NetClient;
extern std::unique_ptr<TNxDataExchange> NetExchange;

// The value at a simulator offset, of size bytes (as text, "8" for a double),
// from the data server: sends "<offset>,<size>,2" and a zero byte, then waits
// for the reply in waits of 5 s with 1 ms sleeps between them, without limit,
// reading on until a zero byte has come. The reply converts with the user's
// decimal separator. 0 at once, nothing sent, when there is no connected
// NetClient.
// Raises EConvertError "'<text>' is not a valid floating point value" for a
// reply that is not a number or reaches kReplyLimit bytes without a zero
// byte, and ENxSocketError "No connection established" once the server has
// closed the connection while a reply is awaited.
double QueryRemoteValue(std::int32_t offset, const std::string& size);

// The ten readings, asked one after another in the record's order (each
// request only after the previous reply), then a 1 ms sleep. All zeros
// without a connection. Errors as QueryRemoteValue's.
EngineReadings FetchReadingsNet();

// The aircraft's title and limits text, asked with two requests of
// engine-sim's own type (kTextRequestType, data/reply_text.h), each reply
// taken as text; nothing without a connection. Errors as QueryRemoteValue's
// for a lost connection or an overlong reply.
std::optional<SimulatorAircraft> FetchAircraftNet();

}  // namespace panel
