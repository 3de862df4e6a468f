#include "engine_sim/serve/sim_values.h"

#include <bit>
#include <cstring>

#include "data/sim_offsets.h"

namespace engine_sim {

namespace {

std::byte ByteOf(std::uint64_t value, std::uint64_t index) { return static_cast<std::byte>(value >> (8 * index)); }

// One byte of the simulator's memory.
std::byte ByteAt(const panel::EngineReadings& readings, std::uint64_t address) {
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

}  // namespace

void ReadSimulatorBytes(const panel::EngineReadings& readings, std::uint32_t offset, std::span<std::byte> out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ByteAt(readings, std::uint64_t{offset} + i);
}

void SimValues::Read(std::uint32_t offset, std::span<std::byte> out) { ReadSimulatorBytes(current_, offset, out); }

}  // namespace engine_sim
