// The TCP block client of the network library and its data-exchange object.
//
// Wire format: a request is the text's bytes and one zero byte; a reply is
// whatever bytes are waiting when the client reads, taken as one block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/NxCountedRef.h"
#include "net/NxTcpIpcUdp_0.h"

namespace panel {

// A client for one TCP connection at a time. It holds the only counted
// reference to its socket: destroying the client destroys the socket, which
// closes a held connection without firing OnDisconnect. Single-threaded; all
// operations block. Errors raise ENxSocketError; send and receive failures
// that the socket reports go to the OnError handler (SetOnError).
class TNxTcpBlockClient {
 public:
  TNxTcpBlockClient();
  // A client over a socket of the caller's making (a derived class, say);
  // the client becomes one of its holders.
  explicit TNxTcpBlockClient(CountedRef<TNxIpSocket> socket);
  virtual ~TNxTcpBlockClient() = default;
  TNxTcpBlockClient(const TNxTcpBlockClient&) = delete;
  TNxTcpBlockClient& operator=(const TNxTcpBlockClient&) = delete;

  virtual void SetOnError(TNxErrorEvent handler);
  virtual TNxErrorEvent GetOnError();

  // The socket's target; see TNxIpSocket.
  void SetAddress(const std::string& text);
  void SetPort(const std::string& text);
  std::string GetAddress();
  std::string GetPort();

  // True at once when connected. Otherwise raises "Server-address not set."
  // or "Server-port not set" when either was never set, and "Invalid socket
  // returned, message: <text>" when the system gives no socket; then
  // connects (blocking until the system connects or gives up): true, or
  // false with the handle closed again (no event).
  bool Connect();
  // True while a handle is attached.
  bool Connected();
  // Sends text and its terminating zero byte.
  bool SendText(const std::string& text);
  // The socket's Send.
  bool SendBuffer(const void* data, std::int32_t length);
  // Waits up to waitSeconds (negative: no limit, 0: only look) for incoming
  // bytes and takes all that are waiting as one block, which belongs to the
  // socket (valid until the next receive). True when there is a block. When
  // the socket was readable but gave no bytes (the peer closed, or the read
  // failed) the client disconnects (OnDisconnect fires). Nothing within the
  // wait: false, or "No connection established" raised when no handle is
  // attached.
  bool ReceiveBlock(const std::uint8_t*& block, std::int32_t& length, std::int32_t waitSeconds);

  // Fired when the socket disconnects, with the socket as sender.
  TNxDisconnectEvent OnDisconnect;

 private:
  CountedRef<INxSocketInterface> Socket;
  TNxIpSocket* SocketObject = nullptr;
};

// The data-exchange object created beside the client; it owns an optional
// memory block, freed with it.
class TNxDataExchange {
 public:
  std::unique_ptr<std::uint8_t[]> Memory;
  std::int32_t Size = 0;
  std::int32_t Position = 0;
  std::int32_t Count = 0;
  std::int32_t Granularity = 512;
};

}  // namespace panel
