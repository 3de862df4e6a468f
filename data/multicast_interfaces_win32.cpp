// The interfaces from WinSock's interface list.
#include "data/multicast_interfaces.h"
#include "data/socket_error_text.h"

namespace panel {

std::vector<std::uint32_t> MulticastInterfaces(SOCKET s, std::string& error) {
  INTERFACE_INFO interfaces[64];
  DWORD length = 0;
  if (WSAIoctl(s, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces, sizeof interfaces, &length, nullptr, nullptr) != 0) {
    error = SocketFailure("cannot list the network interfaces");
    return {};
  }
  std::vector<std::uint32_t> addresses;
  for (std::size_t i = 0; i < length / sizeof interfaces[0]; ++i) {
    const INTERFACE_INFO& entry = interfaces[i];
    if ((entry.iiFlags & IFF_UP) == 0 || (entry.iiFlags & IFF_MULTICAST) == 0 ||
        entry.iiAddress.Address.sa_family != AF_INET) {
      continue;
    }
    addresses.push_back(ntohl(entry.iiAddress.AddressIn.sin_addr.s_addr));
  }
  return addresses;
}

}  // namespace panel
