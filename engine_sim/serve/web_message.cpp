#include "engine_sim/serve/web_message.h"

#include <bit>
#include <cstdint>

#include "data/sim_offsets.h"

namespace engine_sim {

WebMessage EncodeWebMessage(const panel::EngineReadings& readings) {
  static_assert(panel::kEngineFields.size() * 8 == kWebMessageSize);
  WebMessage message{};
  std::size_t at = 0;
  // kEngineFields lists the readings in their struct's order.
  for (const panel::EngineField& field : panel::kEngineFields) {
    const auto bits = std::bit_cast<std::uint64_t>(readings.*(field.field));
    for (std::size_t byte = 0; byte < 8; ++byte) message[at++] = static_cast<unsigned char>(bits >> (8 * byte));
  }
  return message;
}

}  // namespace engine_sim
