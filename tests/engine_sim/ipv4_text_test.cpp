// IPv4 addresses typed on engine-sim's command line: decimal parts, leading
// zeros decimal too, wherever an address is taken.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine_sim/serve/server_socket.h"
#include "engine_sim/sources/flightgear/flightgear_options.h"
#include "engine_sim/sources/source.h"
#include "lan/ipv4_text.h"

namespace engine_sim {
namespace {

TEST(Ipv4Text, DecimalPartsLeadingZerosIncluded) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> address;
  } cases[] = {
      {"127.0.0.1", 0x7F000001},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFF},
      {"192.168.001.010", 0xC0A8010A},  // not 192.168.1.8
      {"127.000.000.010", 0x7F00000A},  // not 127.0.0.8
      {"010.008.009.000", 0x0A080900},  // 8 and 9 are no octal digits
      {"", std::nullopt},
      {"127.0.0", std::nullopt},
      {"127.0.0.1.", std::nullopt},
      {"127.0.0.1.5", std::nullopt},
      {".127.0.0.1", std::nullopt},
      {"127..0.1", std::nullopt},
      {"256.0.0.1", std::nullopt},
      {"0127.0.0.1", std::nullopt},  // four digits
      {"127.0.0.-1", std::nullopt},
      {"127.0.0.+1", std::nullopt},
      {"127.0.0.1 ", std::nullopt},
      {"0x7f.0.0.1", std::nullopt},
      {"2130706433", std::nullopt},  // one number, as some parsers take it
      {"localhost", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lan::ParseDottedIpv4(c.text), c.address) << "\"" << c.text << "\"";
  }
}

// The text the panel, engine-panel-find and engine-sim show, read back as typed.
TEST(Ipv4Text, DottedTextReadsBack) {
  const struct {
    std::uint32_t ip;
    const char* text;
  } cases[] = {{0xC0A80114, "192.168.1.20"}, {0x7F000001, "127.0.0.1"}, {0xFFFFFFFF, "255.255.255.255"}, {0, "0.0.0.0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(lan::DottedIPv4(c.ip), c.text);
    EXPECT_EQ(lan::ParseDottedIpv4(c.text), c.ip) << c.text;
  }
}

TEST(Ipv4Text, EveryOptionReadsLeadingZerosAsDecimal) {
  const std::optional<sockaddr_in> listen = Ipv4SocketAddress("127.000.000.010", 8000);
  ASSERT_TRUE(listen.has_value());
  EXPECT_EQ(ntohl(listen->sin_addr.s_addr), 0x7F00000Au) << "--listen";
  EXPECT_EQ(ntohs(listen->sin_port), 8000);
  EXPECT_FALSE(Ipv4SocketAddress("127.0.0.0010", 8000).has_value());

  std::string error;
  const std::optional<FlightGearOptions> flightgear =
      ParseFlightGearEndpoint(std::string("192.168.001.010:5500"), error);
  ASSERT_TRUE(flightgear.has_value()) << error;
  EXPECT_EQ(lan::ParseDottedIpv4(flightgear->address), 0xC0A8010Au) << "--source flightgear=";

  // X-Plane's host may be a name; digits and dots are an address, refused when bad.
  EXPECT_TRUE(ParseXPlaneSource(std::string("192.168.001.010:49000"), error).has_value()) << error;
  EXPECT_TRUE(ParseXPlaneSource(std::string("simulator-pc"), error).has_value()) << error;
  EXPECT_FALSE(ParseXPlaneSource(std::string("192.168.1.256"), error).has_value());
  EXPECT_EQ(error, "--source xplane: \"192.168.1.256\" is not an IPv4 address");
}

}  // namespace
}  // namespace engine_sim
