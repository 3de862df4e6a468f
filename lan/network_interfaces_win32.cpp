// The interfaces from GetAdaptersAddresses: unlike WinSock's interface list,
// it has no limit on their count and gives their names.
#include <vector>

#include "lan/network_interfaces.h"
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

}  // namespace

std::vector<NetworkInterface> UpInterfaces(std::string* error) {
  constexpr ULONG kSkipped = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The size it asks for may grow between two calls: a few tries.
  ULONG size = 16384;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int tries = 0; tries < 4 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_INET, kSkipped, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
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
  for (const auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* address = adapter->FirstUnicastAddress; address != nullptr;
         address = address->Next) {
      if (address->Address.lpSockaddr == nullptr || address->Address.lpSockaddr->sa_family != AF_INET) continue;
      up.push_back({Utf8(adapter->FriendlyName),
                    ntohl(reinterpret_cast<const sockaddr_in*>(address->Address.lpSockaddr)->sin_addr.s_addr),
                    adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK, (adapter->Flags & IP_ADAPTER_NO_MULTICAST) == 0});
    }
  }
  return up;
}

}  // namespace lan
