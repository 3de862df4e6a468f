// The interfaces from getifaddrs.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

#include "lan/network_interfaces.h"
#include "lan/socket_error_text.h"

namespace lan {

std::vector<NetworkInterface> UpInterfaces(std::string* error) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    if (error != nullptr) *error = SocketFailure("cannot list the network interfaces");
    return {};
  }
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);
  std::vector<NetworkInterface> up;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
      continue;
    }
    up.push_back({entry->ifa_name, ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr),
                  (entry->ifa_flags & IFF_LOOPBACK) != 0, (entry->ifa_flags & IFF_MULTICAST) != 0});
  }
  return up;
}

}  // namespace lan
