// The simulator offsets the link reads: the ten engine values (8-byte
// doubles) and the version handshake.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/engine_readings.h"

namespace panel {

struct EngineField {
  std::uint32_t offset;
  double EngineReadings::*field;
  const char* name;  // the field's name, as engine-sim's --fixed takes it
};

// In the order of the record's fields, which is also the order of the reads.
inline constexpr std::array<EngineField, 10> kEngineFields{{
    {0x2028, &EngineReadings::Torque1, "Torque1"},
    {0x2128, &EngineReadings::Torque2, "Torque2"},
    {0x2408, &EngineReadings::PropRPM1, "PropRPM1"},
    {0x2508, &EngineReadings::PropRPM2, "PropRPM2"},
    {0x2038, &EngineReadings::ITT1, "ITT1"},
    {0x2138, &EngineReadings::ITT2, "ITT2"},
    {0x2010, &EngineReadings::NH1, "NH1"},
    {0x2018, &EngineReadings::NL1, "NL1"},
    {0x2110, &EngineReadings::NH2, "NH2"},
    {0x2118, &EngineReadings::NL2, "NL2"},
}};

inline constexpr std::uint32_t kEngineValueSize = 8;

// The loaded aircraft's title: text, zero-terminated within its 256 bytes.
inline constexpr std::uint32_t kAircraftTitleOffset = 0x3D00;
inline constexpr std::uint32_t kAircraftTitleSize = 256;
// engine-sim's own: the simulator's limits for the aircraft as text
// (LimitsText, data/aircraft_profile.h), zero-terminated within its bytes.
// An interface module answers whatever it holds there.
inline constexpr std::uint32_t kAircraftLimitsOffset = 0xA000;
inline constexpr std::uint32_t kAircraftLimitsSize = 2048;

// Version handshake: the module's version (4 bytes), the simulator's (4 bytes,
// 0xFADE in the high 16 bits, the simulator's number in the low 16), and the
// client library's version, written by the client (2 bytes).
inline constexpr std::uint32_t kModuleVersionOffset = 0x3304;
inline constexpr std::uint32_t kSimulatorVersionOffset = 0x3308;
inline constexpr std::uint32_t kClientVersionOffset = 0x330A;
inline constexpr std::uint32_t kMinimumModuleVersion = 0x19980005;
inline constexpr std::uint32_t kSimulatorVersionMark = 0xFADE0000;

}  // namespace panel
