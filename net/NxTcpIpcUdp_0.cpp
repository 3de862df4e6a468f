#include "net/NxTcpIpcUdp_0.h"

#include <cstring>

#include "runtime/text.h"

namespace panel {

namespace {

constexpr int kWritableChecks = 10;

std::string SocketErrorText(int code, const std::string& text) {
  return "Socket error: " + std::to_string(code) + ", as text: " + text;
}

}  // namespace

TNxIpSocket::TNxIpSocket() { Addr.sin_family = AF_INET; }

TNxIpSocket::~TNxIpSocket() { Close(); }

std::int32_t TNxIpSocket::AddRef() { return ++RefCount; }

std::int32_t TNxIpSocket::Release() {
  const std::int32_t count = --RefCount;
  if (count == 0) {
    // The last holder let go: the object ends itself.
    std::unique_ptr<TNxIpSocket> last(this);
  }
  return count;
}

bool TNxIpSocket::WaitWritable() {
  fd_set writeSet;
  FD_ZERO(&writeSet);
  FD_SET(Handle, &writeSet);
  timeval timeout{0, 10};
  const int ready = select(static_cast<int>(Handle + 1), nullptr, &writeSet, nullptr, &timeout);
  if (ready == SOCKET_ERROR) {
    const int code = WSAGetLastError();
    throw ENxSocketError(SocketErrorText(code, GetErrorText()));
  }
  return ready > 0;
}

void TNxIpSocket::Disconnect() {
  if (!Connected) return;
  Close();
  if (OnDisconnect) OnDisconnect(*this);
}

std::int32_t TNxIpSocket::Connect() {
  return connect(Handle, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr);
}

bool TNxIpSocket::Send(const void* data, std::int32_t length) {
  if (!Connected) throw ENxSocketError("No connection established");
  bool writable = false;
  DWORD delay = 1;
  for (int tries = 0; !writable && tries < kWritableChecks;) {
    writable = WaitWritable();
    if (!writable) {
      ++tries;
      Sleep(delay);
      delay *= 2;
    }
  }
  if (!writable) return false;
  // One send call may take fewer bytes than offered: the rest follows.
  const char* next = static_cast<const char*>(data);
  std::int32_t left = length;
  do {
    const int sent = send(Handle, next, left, 0);
    if (sent <= 0) {
      ReportError("TcpSend went wrong, Message: " + GetErrorText());
      Disconnect();
      return false;
    }
    next += sent;
    left -= sent;
  } while (left > 0);
  return true;
}

const std::uint8_t* TNxIpSocket::Receive(std::int32_t& size, bool& got) {
  got = false;
  if (!WaitReadable(1)) return nullptr;
  size = 0;
  u_long waiting = 0;
  if (ioctlsocket(Handle, FIONREAD, &waiting) != 0) {
    ReportError("Ioctl went wrong, message: " + GetErrorText());
    return nullptr;
  }
  size = static_cast<std::int32_t>(waiting);
  ReceiveBuffer.reset();
  if (size > 0) {
    ReceiveBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    const int received = recv(Handle, reinterpret_cast<char*>(ReceiveBuffer.get()), size, 0);
    if (received < 0) ReportError("TcpRcv went wrong, message: " + GetErrorText());
    size = received;
  }
  got = size > 0;
  return ReceiveBuffer.get();
}

bool TNxIpSocket::WaitReadable(std::int32_t timeoutSeconds) {
  if (Handle == INVALID_SOCKET) return false;
  fd_set readSet;
  FD_ZERO(&readSet);
  FD_SET(Handle, &readSet);
  timeval timeout{timeoutSeconds, 0};
  const int ready = select(static_cast<int>(Handle + 1), &readSet, nullptr, nullptr,
                           timeoutSeconds >= 0 ? &timeout : nullptr);
  if (ready == SOCKET_ERROR) {
    const int code = WSAGetLastError();
    throw ENxSocketError(SocketErrorText(code, GetErrorText()));
  }
  return ready > 0;
}

void TNxIpSocket::ReadPeer() {
  int length = sizeof Addr;
  if (getpeername(Handle, reinterpret_cast<sockaddr*>(&Addr), &length) == SOCKET_ERROR) {
    throw ENxSocketError(GetErrorText());
  }
}

std::string TNxIpSocket::GetPort() {
  if (Handle == INVALID_SOCKET) return PortText;
  ReadPeer();
  return std::to_string(ntohs(Addr.sin_port));
}

void TNxIpSocket::SetPort(const std::string& text) {
  if (Connected) Disconnect();
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return;
  if (IsAllDigits(trimmed)) {
    const std::int32_t port = StrToInt(trimmed);
    Addr.sin_port = htons(static_cast<u_short>(port & 0xFFFF));
    PortText = trimmed;
    return;
  }
  const servent* service = getservbyname(trimmed.c_str(), nullptr);
  if (service == nullptr) throw ENxSocketError("Invalid port: " + trimmed);
  Addr.sin_port = static_cast<u_short>(service->s_port);
  PortText = std::to_string(ntohs(Addr.sin_port));
}

std::string TNxIpSocket::GetAddress() {
  if (Handle == INVALID_SOCKET) return AddressText;
  ReadPeer();
  return inet_ntoa(Addr.sin_addr);
}

void TNxIpSocket::SetAddress(const std::string& text) {
  if (Connected) Disconnect();
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return;
  AddressText = CheckAddress(trimmed);
  Addr.sin_addr.s_addr = inet_addr(AddressText.c_str());
  Addr.sin_family = AF_INET;
}

std::int32_t TNxIpSocket::Close() {
  if (Handle == INVALID_SOCKET) return -1;
  shutdown(Handle, SD_BOTH);
  const int result = closesocket(Handle);
  Connected = false;
  Handle = INVALID_SOCKET;
  return result;
}

std::string TNxIpSocket::GetErrorText() { return WinSockErrorText(WSAGetLastError()); }

SOCKET TNxIpSocket::GetHandle() { return Handle; }

void TNxIpSocket::SetHandle(SOCKET newHandle) {
  if (Handle != INVALID_SOCKET) Disconnect();
  if (newHandle != INVALID_SOCKET) {
    Handle = newHandle;
    Connected = true;
  }
}

void TNxIpSocket::SetName(const std::string& text) { Name = text; }

std::string TNxIpSocket::GetName() { return Name; }

void TNxIpSocket::ReportError(const std::string& text) {
  if (OnError) OnError(text);
}

std::string CheckAddress(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return {};
  if (inet_addr(trimmed.c_str()) == INADDR_NONE) {
    const hostent* entry = gethostbyname(trimmed.c_str());
    if (entry == nullptr) throw ENxSocketError("Invalid address: " + trimmed);
    in_addr first{};
    std::memcpy(&first, entry->h_addr_list[0], sizeof first);
    return inet_ntoa(first);
  }
  if (trimmed.find('.') == std::string::npos) throw ENxSocketError("Invalid address: " + trimmed);
  return trimmed;
}

bool IsAllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void StartWinSock(WORD version) {
  WSADATA data{};
  const int result = WSAStartup(version, &data);
  if (result != 0) throw ENxSocketError("WSAStartup error #" + std::to_string(result));
}

}  // namespace panel
