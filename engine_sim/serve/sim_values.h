// The simulator's memory as engine-sim serves it over the link: the ten
// engine values as little-endian doubles at their offsets, the version
// handshake, the aircraft's title and limits (as text), and zeros everywhere
// else. Writes are taken and dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/link_block.h"
#include "engine_sim/sources/source.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

// What engine-sim answers for the handshake: a module version well above
// the minimum, and simulator number 12.
inline constexpr std::uint32_t kServedModuleVersion = 0x40000000;
inline constexpr std::uint32_t kServedSimulatorVersion = 0xFADE000C;

// The aircraft's texts the link serves; each is cut to its block's size less
// its terminating zero, and zero-filled after it.
struct AircraftTexts {
  std::string title;
  std::string limits;  // LimitsText, or empty when the source gives none
};

// What source says of its aircraft, as the link and the data server serve it.
AircraftTexts AircraftTextsOf(Source& source);

// The text block at offset (the title's or the limits'), cut as served;
// empty for any other offset.
std::string AircraftTextAt(const AircraftTexts& texts, std::uint32_t offset);

// The bytes of the simulator's memory from offset on, for a given set of
// readings and aircraft texts. Offsets past 2^32 - 1 read as zero.
void ReadSimulatorBytes(const panel::EngineReadings& readings, std::uint32_t offset,
                        std::span<std::byte> out, const AircraftTexts& texts = {});

// The link server's view of a source: one set of readings per block.
class SimValues : public panel::ValueSource {
 public:
  // The readings of source, which must outlive this.
  explicit SimValues(Source& source)
      : readings_([&source] { return source.Readings(); }), texts_([&source] { return AircraftTextsOf(source); }) {}
  // The same readings at every exchange.
  explicit SimValues(const panel::EngineReadings& fixed)
      : readings_([fixed] { return fixed; }), texts_([] { return AircraftTexts{}; }) {}

  // The texts are asked for only by a block that reads them.
  void BeginBlock() override {
    current_ = readings_();
    currentTexts_.reset();
  }
  void Read(std::uint32_t offset, std::span<std::byte> out) override;
  void Write(std::uint32_t, std::span<const std::byte>) override {}

 private:
  std::function<panel::EngineReadings()> readings_;
  std::function<AircraftTexts()> texts_;
  panel::EngineReadings current_;
  std::optional<AircraftTexts> currentTexts_;
};

}  // namespace engine_sim
