#include "engine_sim/serve/sim_values.h"

#include <bit>
#include <cstring>

#include "data/sim_offsets.h"

namespace engine_sim {

namespace {

std::byte ByteOf(std::uint64_t value, std::uint64_t index) { return static_cast<std::byte>(value >> (8 * index)); }

// One byte of the simulator's memory.
std::byte ByteAt(const panel::EngineReadings& readings, const std::string& title, std::uint64_t address) {
  if (address >= panel::kAircraftTitleOffset && address < panel::kAircraftTitleOffset + panel::kAircraftTitleSize - 1) {
    const std::size_t i = address - panel::kAircraftTitleOffset;
    return i < title.size() ? static_cast<std::byte>(title[i]) : std::byte{0};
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

bool ReachesTitle(std::uint32_t offset, std::size_t size) {
  return std::uint64_t{offset} < panel::kAircraftTitleOffset + panel::kAircraftTitleSize &&
         std::uint64_t{offset} + size > panel::kAircraftTitleOffset;
}

}  // namespace

void ReadSimulatorBytes(const panel::EngineReadings& readings, std::uint32_t offset, std::span<std::byte> out,
                        const std::string& title) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ByteAt(readings, title, std::uint64_t{offset} + i);
}

void SimValues::Read(std::uint32_t offset, std::span<std::byte> out) {
  if (ReachesTitle(offset, out.size()) && !currentTitle_) currentTitle_ = title_();
  ReadSimulatorBytes(current_, offset, out, currentTitle_ ? *currentTitle_ : std::string());
}

}  // namespace engine_sim
