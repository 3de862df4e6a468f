// engine-sim's options for FlightGear as its source, as pure code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/engine_sim/flightgear_source.h"

namespace engine_sim {

// The value of --source after "flightgear": empty (127.0.0.1, port 5500),
// "=PORT" or "=ADDRESS:PORT" (ADDRESS dotted IPv4, PORT 0 to 65535, 0: the
// system picks one). Stores into options; false with an error text otherwise.
bool ParseFlightGearEndpoint(std::string_view rest, FlightGearOptions& options, std::string& error);

// --max-prop-rpm and --rated-torque: a finite decimal number above 0 (a full
// stop for decimals). Nothing with an error text otherwise.
std::optional<double> ParseAircraftLimit(const std::string& option, const std::string& value, std::string& error);

}  // namespace engine_sim
