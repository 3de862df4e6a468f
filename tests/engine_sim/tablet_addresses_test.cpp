// The addresses a tablet is shown: one per network when listening on every
// interface, the web server's own otherwise.
#include <gtest/gtest.h>

#include "engine_sim/serve/tablet_addresses.h"

namespace engine_sim {
namespace {

TEST(TabletAddresses, OnePerNetworkElseThePageAddress) {
  const std::vector<lan::NetworkInterface> up = {
      {"lo", 0x7F000001, true, false},
      {"eth0", 0xC0A8010A, false, true},
      {"wlan0", 0x0A000005, false, true},
      {"wlan0", 0x0A000006, false, true},  // a second address of one interface
  };
  const std::string page = "http://simpc:8080/";
  const struct {
    const char* name;
    std::string listen;
    std::vector<lan::NetworkInterface> up;
    std::vector<TabletAddress> addresses;
  } cases[] = {
      {"every interface",
       "0.0.0.0",
       up,
       {{"eth0", "http://192.168.1.10:8080/"}, {"wlan0", "http://10.0.0.5:8080/"}, {"wlan0", "http://10.0.0.6:8080/"}}},
      {"loopback only", "0.0.0.0", {up[0]}, {{"", page}}},
      {"no interface listed", "0.0.0.0", {}, {{"", page}}},
      {"an address of its own", "192.168.1.10", up, {{"", page}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TabletAddresses(c.listen, 8080, c.up, page), c.addresses) << c.name;
  }
}

}  // namespace
}  // namespace engine_sim
