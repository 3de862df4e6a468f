#include "engine_sim/common/value_request.h"

#include <charconv>
#include <cmath>

#include "data/sim_offsets.h"

namespace engine_sim {

namespace {

std::optional<std::uint32_t> ParseField(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || text[0] == '-' || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ValueRequest> ParseValueRequest(std::string_view text) {
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto offset = ParseField(text.substr(0, first));
  const auto size = ParseField(text.substr(first + 1, second - first - 1));
  const auto type = ParseField(text.substr(second + 1));
  if (!offset || !size || !type) return std::nullopt;
  return ValueRequest{*offset, *size, *type};
}

double ServedValue(const panel::EngineReadings& readings, std::uint32_t offset) {
  for (const panel::EngineField& field : panel::kEngineFields) {
    if (field.offset == offset) return readings.*field.field;
  }
  return 0;
}

std::string ReplyBytes(double value, char separator) {
  // The panel reads no text for these, and a reply it cannot read ends it.
  if (!std::isfinite(value)) value = 0;
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  std::string reply(text, error == std::errc{} ? end : text);
  for (char& c : reply) {
    if (c == '.') c = separator;
  }
  reply.push_back('\0');
  return reply;
}

std::optional<std::string> RequestSplitter::Take(bool& overlong) {
  overlong = false;
  const std::size_t zero = pending_.find('\0');
  if (zero == std::string::npos || zero >= kRequestLimit) {
    overlong = pending_.size() >= kRequestLimit;
    return std::nullopt;
  }
  std::string request = pending_.substr(0, zero);
  pending_.erase(0, zero + 1);
  return request;
}

}  // namespace engine_sim
