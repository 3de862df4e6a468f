// engine-sim's options for FlightGear as its source, as pure code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine_sim/sources/flightgear/flightgear_line.h"

namespace engine_sim {

inline constexpr std::uint16_t kFlightGearDefaultPort = 5500;

struct FlightGearOptions {
  std::string address = "127.0.0.1";           // IPv4 address to receive on
  std::uint16_t port = kFlightGearDefaultPort;  // 0: the system picks one
  AircraftLimits limits;
};

// The argument of --source flightgear=ARGUMENT: nothing (127.0.0.1, port
// 5500), "PORT" or "ADDRESS:PORT" (ADDRESS dotted IPv4, PORT 0 to 65535, 0:
// the system picks one). Nothing, with an error text, for anything else.
std::optional<FlightGearOptions> ParseFlightGearEndpoint(const std::optional<std::string>& argument,
                                                         std::string& error);

// --max-prop-rpm and --rated-torque: a finite decimal number above 0 (a full
// stop for decimals). Nothing with an error text otherwise.
std::optional<double> ParseAircraftLimit(const std::string& option, const std::string& value, std::string& error);

}  // namespace engine_sim
