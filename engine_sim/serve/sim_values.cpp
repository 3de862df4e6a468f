#include "engine_sim/serve/sim_values.h"

#include <bit>
#include <cstring>

#include "data/aircraft_profile.h"
#include "data/sim_offsets.h"

namespace engine_sim {

namespace {

std::byte ByteOf(std::uint64_t value, std::uint64_t index) { return static_cast<std::byte>(value >> (8 * index)); }

struct TextBlock {
  std::uint32_t offset;
  std::uint32_t size;
  std::string AircraftTexts::*text;
};

constexpr TextBlock kTextBlocks[] = {
    {panel::kAircraftTitleOffset, panel::kAircraftTitleSize, &AircraftTexts::title},
    {panel::kAircraftLimitsOffset, panel::kAircraftLimitsSize, &AircraftTexts::limits},
};

// One byte of the simulator's memory.
std::byte ByteAt(const panel::EngineReadings& readings, const AircraftTexts& texts, std::uint64_t address) {
  for (const TextBlock& block : kTextBlocks) {
    if (address >= block.offset && address < block.offset + block.size) {
      const std::string& text = texts.*block.text;
      const std::size_t i = address - block.offset;
      return i < text.size() && i + 1 < block.size ? static_cast<std::byte>(text[i]) : std::byte{0};
    }
  }
  for (const panel::EngineField& field : panel::kEngineFields) {
    if (address >= field.offset && address < field.offset + panel::kEngineValueSize) {
      return ByteOf(std::bit_cast<std::uint64_t>(readings.*field.field), address - field.offset);
    }
  }
  if (address >= panel::kModuleVersionOffset && address < panel::kModuleVersionOffset + 4) {
    return ByteOf(kServedModuleVersion, address - panel::kModuleVersionOffset);
  }
  if (address >= panel::kSimulatorVersionOffset && address < panel::kSimulatorVersionOffset + 4) {
    return ByteOf(kServedSimulatorVersion, address - panel::kSimulatorVersionOffset);
  }
  return std::byte{0};
}

bool ReachesTexts(std::uint32_t offset, std::size_t size) {
  for (const TextBlock& block : kTextBlocks) {
    if (std::uint64_t{offset} < block.offset + block.size && std::uint64_t{offset} + size > block.offset) return true;
  }
  return false;
}

}  // namespace

void ReadSimulatorBytes(const panel::EngineReadings& readings, std::uint32_t offset, std::span<std::byte> out,
                        const AircraftTexts& texts) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ByteAt(readings, texts, std::uint64_t{offset} + i);
}

std::string AircraftTextAt(const AircraftTexts& texts, std::uint32_t offset) {
  for (const TextBlock& block : kTextBlocks) {
    if (offset == block.offset) return (texts.*block.text).substr(0, block.size - 1);
  }
  return {};
}

AircraftTexts AircraftTextsOf(Source& source) {
  const std::optional<panel::AircraftLimits> limits = source.AircraftLimits();
  return {source.AircraftTitle(), limits ? panel::LimitsText(*limits) : std::string()};
}

void SimValues::Read(std::uint32_t offset, std::span<std::byte> out) {
  if (ReachesTexts(offset, out.size()) && !currentTexts_) currentTexts_ = texts_();
  ReadSimulatorBytes(current_, offset, out, currentTexts_ ? *currentTexts_ : AircraftTexts{});
}

}  // namespace engine_sim
