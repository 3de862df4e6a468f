// The message engine-sim's web server pushes to each page over its WebSocket:
// the ten engine readings as ten IEEE 754 doubles, little-endian, in
// EngineReadings order (Torque1, Torque2, PropRPM1, PropRPM2, ITT1, ITT2,
// NH1, NL1, NH2, NL2), raw units as the link carries them.
#pragma once

#include <array>
#include <cstddef>

#include "runtime/engine_readings.h"

namespace engine_sim {

inline constexpr std::size_t kWebMessageSize = 80;
using WebMessage = std::array<unsigned char, kWebMessageSize>;

// The readings' message, the same bytes on every host.
WebMessage EncodeWebMessage(const panel::EngineReadings& readings);

}  // namespace engine_sim
