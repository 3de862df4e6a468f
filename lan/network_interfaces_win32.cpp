// The interfaces from GetAdaptersAddresses: unlike WinSock's interface list,
// it has no limit on their count and gives their names.
#include <algorithm>
#include <vector>

#include "lan/network_interfaces.h"
#include "lan/socket.h"
#include "lan/socket_error_text.h"
#include "win32_api.h"

namespace lan {

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();  // the terminating zero
  return out;
}

// The addresses WinSock's interface list names without IFF_MULTICAST. Wine's
// GetAdaptersAddresses never sets IP_ADAPTER_NO_MULTICAST, while this list
// carries the system's own flags; on Windows the two agree. Empty when it
// cannot be had.
std::vector<std::uint32_t> NoMulticast() {
  const Socket s(WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
  INTERFACE_INFO interfaces[64];
  DWORD length = 0;
  std::vector<std::uint32_t> none;
  if (!s.Valid() || WSAIoctl(s.Get(), SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces, sizeof interfaces, &length,
                             nullptr, nullptr) != 0) {
    return none;
  }
  for (std::size_t i = 0; i < length / sizeof interfaces[0]; ++i) {
    const INTERFACE_INFO& entry = interfaces[i];
    if (entry.iiAddress.Address.sa_family == AF_INET && (entry.iiFlags & IFF_MULTICAST) == 0) {
      none.push_back(ntohl(entry.iiAddress.AddressIn.sin_addr.s_addr));
    }
  }
  return none;
}

}  // namespace

std::vector<NetworkInterface> UpInterfaces(std::string* error) {
  constexpr ULONG kSkipped = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The size it asks for may grow between two calls: a few tries.
  ULONG size = 16384;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int tries = 0; tries < 4 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
    buffer.resize(size);
    result =
        GetAdaptersAddresses(AF_INET, kSkipped, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  std::vector<NetworkInterface> up;
  if (result == ERROR_NO_DATA) return up;  // no adapter at all
  if (result != NO_ERROR) {
    if (error != nullptr) {
      WSASetLastError(static_cast<int>(result));  // its code is a system error code, as WinSock's are
      *error = SocketFailure("cannot list the network interfaces");
    }
    return up;
  }
  const std::vector<std::uint32_t> noMulticast = NoMulticast();
  for (const auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* address = adapter->FirstUnicastAddress; address != nullptr;
         address = address->Next) {
      if (address->Address.lpSockaddr == nullptr || address->Address.lpSockaddr->sa_family != AF_INET) continue;
      const std::uint32_t ip =
          ntohl(reinterpret_cast<const sockaddr_in*>(address->Address.lpSockaddr)->sin_addr.s_addr);
      const bool multicast = (adapter->Flags & IP_ADAPTER_NO_MULTICAST) == 0 &&
                             std::find(noMulticast.begin(), noMulticast.end(), ip) == noMulticast.end();
      up.push_back({Utf8(adapter->FriendlyName), ip, adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK, multicast});
    }
  }
  return up;
}

}  // namespace lan
