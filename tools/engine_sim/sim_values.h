// The simulator's memory as engine-sim serves it over the link: the ten
// engine values as little-endian doubles at their offsets, the version
// handshake, and zeros everywhere else. Writes are taken and dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "data/engine_readings.h"
#include "data/link_block.h"

namespace engine_sim {

// What engine-sim answers for the handshake: a module version well above
// the minimum, and simulator number 12.
inline constexpr std::uint32_t kServedModuleVersion = 0x40000000;
inline constexpr std::uint32_t kServedSimulatorVersion = 0xFADE000C;

// The bytes of the simulator's memory from offset on, for a given set of
// readings. Offsets past 2^32 - 1 read as zero.
void ReadSimulatorBytes(const panel::EngineReadings& readings, std::uint32_t offset,
                        std::span<std::byte> out);

class SimValues : public panel::ValueSource {
 public:
  // The scenario, running `speed` scenario seconds per real second from now.
  explicit SimValues(double speed);
  // The same readings at every exchange.
  explicit SimValues(const panel::EngineReadings& fixed);

  // The readings at this moment.
  panel::EngineReadings Now() const;

  void BeginBlock() override { current_ = Now(); }
  void Read(std::uint32_t offset, std::span<std::byte> out) override;
  void Write(std::uint32_t, std::span<const std::byte>) override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double speed_ = 1.0;
  std::optional<panel::EngineReadings> fixed_;
  panel::EngineReadings current_;
};

}  // namespace engine_sim
