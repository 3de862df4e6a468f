#include "engine_sim/sources/flightgear/flightgear_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "lan/ipv4_text.h"

namespace engine_sim {

std::optional<FlightGearOptions> ParseFlightGearEndpoint(const std::optional<std::string>& argument,
                                                         std::string& error) {
  FlightGearOptions options;
  if (!argument) return options;
  std::string_view rest = *argument;
  const std::size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos) {
    options.address = std::string(rest.substr(0, colon));
    if (!lan::ParseDottedIpv4(options.address)) {
      error = "--source flightgear: \"" + options.address + "\" is not an IPv4 address";
      return std::nullopt;
    }
    rest.remove_prefix(colon + 1);
  }
  std::uint32_t port = 0;
  const auto [stop, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
  if (rest.empty() || failure != std::errc{} || stop != rest.data() + rest.size() || port > 65535) {
    error = "--source flightgear: \"" + std::string(rest) + "\" is not a port number (0 to 65535)";
    return std::nullopt;
  }
  options.port = static_cast<std::uint16_t>(port);
  return options;
}

std::optional<double> ParseAircraftLimit(const std::string& option, const std::string& value, std::string& error) {
  double number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, failure] = std::from_chars(value.data(), end, number);
  if (value.empty() || failure != std::errc{} || stop != end || !std::isfinite(number) || number <= 0) {
    error = option + ": \"" + value + "\" is not a number above 0";
    return std::nullopt;
  }
  return number;
}

}  // namespace engine_sim
