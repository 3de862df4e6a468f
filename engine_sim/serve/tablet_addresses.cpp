#include "engine_sim/serve/tablet_addresses.h"

#include "lan/ipv4_text.h"

namespace engine_sim {

std::vector<TabletAddress> TabletAddresses(const std::string& listen, std::uint16_t port,
                                           const std::vector<lan::NetworkInterface>& up, const std::string& pageAddress) {
  std::vector<TabletAddress> addresses;
  if (listen == "0.0.0.0") {
    for (const lan::NetworkInterface& entry : up) {
      if (!entry.loopback) {
        addresses.push_back({entry.name, "http://" + lan::DottedIPv4(entry.ip) + ":" + std::to_string(port) + "/"});
      }
    }
  }
  if (addresses.empty()) addresses.push_back({"", pageAddress});
  return addresses;
}

}  // namespace engine_sim
