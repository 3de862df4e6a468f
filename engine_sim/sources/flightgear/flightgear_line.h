// FlightGear's output for the panel, as pure code: one line of its generic
// protocol (Protocol/engine-panel.xml, beside this file) cut into numbers, and the
// panel's ten readings made from them.
//
// A line holds, for engine 0 and then engine 1, the gas generator's speed
// (n1, percent), the ITT (degrees Fahrenheit), the propeller's speed (rpm)
// and the propeller's torque (ft lb, negative while the engine drives the
// propeller): eight decimal numbers with a full stop, separated by commas;
// then the aircraft's name (/sim/aircraft), which a protocol file copied
// before it was added does not send.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/engine_readings.h"

namespace engine_sim {

struct FlightGearEngine {
  double n1 = 0;          // percent
  double ittDegF = 0;     // degrees Fahrenheit
  double propRpm = 0;     // propeller revolutions per minute
  double torqueFtLb = 0;  // propeller torque, ft lb, either sign
};

struct FlightGearLine {
  std::array<FlightGearEngine, 2> engines;
  std::string aircraft;  // empty when the line has none
};

// The numbers of one line per engine, in the protocol file's order.
inline constexpr std::size_t kFlightGearFieldsPerEngine = 4;

// What differs per aircraft; defaults are those of our own test aircraft,
// ep-twin/ beside this file.
struct AircraftLimits {
  double maxPropRpm = 1200;        // propeller rpm shown as 100 %
  double ratedTorqueFtLb = 12000;  // propeller torque, ft lb, shown as 100 %
};

// One line, without or with its line end ("\n" or "\r\n"). Blanks around a
// field are allowed. Nothing unless the line holds exactly eight numbers,
// every one finite (FlightGear prints "nan" for a value it has not worked
// out yet), and at most a ninth field, the aircraft's name.
std::optional<FlightGearLine> ParseFlightGearLine(std::string_view line);

// The last line of a datagram (one or more lines) that parses; nothing when
// none does.
std::optional<FlightGearLine> LastFlightGearLine(std::string_view datagram);

// The panel's readings for a line: NH = n1; ITT = degrees F + 459.67 (degrees
// Rankine, the unit the panel's reading is in); PropRPM = rpm / maxPropRpm;
// Torque = |torque| / ratedTorqueFtLb; NL = 100 x PropRPM (a free power
// turbine turns at the propeller's speed times the gear ratio, and
// FlightGear has no property of its own for it). A result that is not finite
// is 0. limits must hold two numbers above 0.
panel::EngineReadings FlightGearReadings(const FlightGearLine& line, const AircraftLimits& limits);

}  // namespace engine_sim
