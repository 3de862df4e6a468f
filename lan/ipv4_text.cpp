#include "lan/ipv4_text.h"

#include <algorithm>
#include <charconv>

namespace lan {

std::optional<std::uint32_t> ParseDottedIpv4(std::string_view text) {
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    if ((dot == std::string_view::npos) != (part == 3)) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.size() > 3 || error != std::errc{} || stop != digits.data() + digits.size() ||
        value > 255) {
      return std::nullopt;
    }
    address = address << 8 | value;
    text.remove_prefix(part == 3 ? text.size() : dot + 1);
  }
  return address;
}

bool LooksLikeIpv4(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

std::string DottedIPv4(std::uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." + std::to_string(ip >> 8 & 0xFF) +
         "." + std::to_string(ip & 0xFF);
}

}  // namespace lan
