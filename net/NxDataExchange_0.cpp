#include "net/NxDataExchange_0.h"

#include <utility>

namespace panel {

TNxTcpBlockClient::TNxTcpBlockClient() : TNxTcpBlockClient(MakeCounted<TNxIpSocket>()) {}

TNxTcpBlockClient::TNxTcpBlockClient(CountedRef<TNxIpSocket> socket) {
  SocketObject = socket.Get();
  Socket = std::move(socket);
  SocketObject->OnDisconnect = [this](TNxIpSocket& sender) {
    if (OnDisconnect) OnDisconnect(sender);
  };
}

void TNxTcpBlockClient::SetOnError(TNxErrorEvent handler) { SocketObject->OnError = std::move(handler); }

TNxErrorEvent TNxTcpBlockClient::GetOnError() { return SocketObject->OnError; }

void TNxTcpBlockClient::SetAddress(const std::string& text) { Socket->SetAddress(text); }

void TNxTcpBlockClient::SetPort(const std::string& text) { Socket->SetPort(text); }

std::string TNxTcpBlockClient::GetAddress() { return Socket->GetAddress(); }

std::string TNxTcpBlockClient::GetPort() { return Socket->GetPort(); }

bool TNxTcpBlockClient::Connect() {
  if (Connected()) return true;
  if (Socket->GetAddress() == kNoAddressText) throw ENxSocketError("Server-address not set.");
  if (Socket->GetPort() == kNoPortText) throw ENxSocketError("Server-port not set");
  const SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET) {
    throw ENxSocketError("Invalid socket returned, message: " + Socket->GetErrorText());
  }
  Socket->SetHandle(handle);
  if (Socket->Connect() == 0) return true;
  Socket->Close();
  return false;
}

bool TNxTcpBlockClient::Connected() { return Socket->GetHandle() != INVALID_SOCKET; }

bool TNxTcpBlockClient::SendText(const std::string& text) {
  return SendBuffer(text.c_str(), static_cast<std::int32_t>(text.size() + 1));
}

bool TNxTcpBlockClient::SendBuffer(const void* data, std::int32_t length) {
  return Socket->Send(data, length);
}

bool TNxTcpBlockClient::ReceiveBlock(const std::uint8_t*& block, std::int32_t& length,
                                     std::int32_t waitSeconds) {
  block = nullptr;
  length = 0;
  if (Socket->WaitReadable(waitSeconds)) {
    bool got = false;
    block = Socket->Receive(length, got);
    if (!got) Socket->Disconnect();
    return block != nullptr;
  }
  if (Socket->GetHandle() == INVALID_SOCKET) throw ENxSocketError("No connection established");
  return false;
}

}  // namespace panel
