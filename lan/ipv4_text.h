// IPv4 addresses as users type them on engine-sim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lan {

// Four dot-separated decimal parts of one to three digits, each 0 to 255, as
// a number in host byte order ("192.168.1.10" is 0xC0A8010A). Leading zeros
// are decimal like any other digit: "192.168.001.010" is 192.168.1.10, never
// the octal reading some system calls give it. Nothing for any other text.
std::optional<std::uint32_t> ParseDottedIpv4(std::string_view text);

// True when text has only digits and dots: meant as an address, not a host
// name, whether or not it is a good one.
bool LooksLikeIpv4(std::string_view text);

// ip (host byte order) as dotted text: 0xC0A8010A is "192.168.1.10".
std::string DottedIPv4(std::uint32_t ip);

}  // namespace lan
