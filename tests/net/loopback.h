// Loopback peers for the socket tests, written against WinSock so that they
// run natively (our layer) and under Wine alike: a listener on 127.0.0.1 at a
// port the system picks, and the server side of an accepted connection.
// Every wait is bounded (kPeerWait); a peer that times out fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>

#include "win32_api.h"

namespace panel::test {

inline constexpr std::chrono::seconds kPeerWait{10};

// Owns one WinSock handle and closes it at the end.
class OwnedSocket {
 public:
  OwnedSocket() = default;
  explicit OwnedSocket(SOCKET handle) : handle_(handle) {}
  OwnedSocket(OwnedSocket&& other) noexcept;
  OwnedSocket& operator=(OwnedSocket&& other) noexcept;
  ~OwnedSocket();

  SOCKET Get() const { return handle_; }
  // Gives the handle up without closing it.
  SOCKET Release();
  // Closes the handle now.
  void Reset();

 private:
  SOCKET handle_ = INVALID_SOCKET;
};

// A new TCP handle (AF_INET, stream, TCP), with SO_SNDBUF set when
// sendBuffer is above 0; fails the test when the system gives none.
SOCKET NewTcpHandle(int sendBuffer = 0);

// Seconds since start, for loose time bounds.
double SecondsSince(std::chrono::steady_clock::time_point start);

// The server side of one accepted connection.
class ServerPeer {
 public:
  explicit ServerPeer(OwnedSocket socket) : socket_(std::move(socket)) {}

  SOCKET Handle() const { return socket_.Get(); }
  void SendAll(const std::string& bytes);
  // Exactly count bytes, or what came before the client closed or kPeerWait
  // ran out (the test fails then).
  std::string ReadExactly(std::size_t count);
  // Everything until the client closes (bounded by kPeerWait).
  std::string ReadUntilClosed();
  // True when the client closed its end within kPeerWait and sent nothing
  // before.
  bool SeesEndOfStream();
  // Closes with a reset (SO_LINGER 0) instead of an orderly close.
  void Reset();
  void Close() { socket_.Reset(); }

 private:
  OwnedSocket socket_;
};

// Reads from a peer on its own thread, chunk bytes at a time with a pause
// after each, until count bytes arrived or the client closed.
class SlowReader {
 public:
  SlowReader(ServerPeer& peer, std::size_t count, std::size_t chunk, std::chrono::milliseconds pause);
  // Waits for the reader to end; everything it got.
  std::string Finish();

 private:
  std::string arrived_;
  std::jthread thread_;
};

// count bytes of a pattern that shows lost, doubled or reordered bytes.
std::string PatternBytes(std::size_t count);

// A listening socket on 127.0.0.1 at a port the system picks.
class LoopbackListener {
 public:
  // receiveBuffer above 0 sets SO_RCVBUF of the connections it accepts.
  explicit LoopbackListener(int receiveBuffer = 0);

  u_short Port() const { return port_; }
  std::string PortText() const { return std::to_string(port_); }
  // The next connection; fails the test when none comes within kPeerWait.
  ServerPeer Accept();
  // True when a connection waits to be accepted (looks only).
  bool HasPendingConnection();
  // Hands the listening handle over to a new owner.
  SOCKET GiveUpHandle() { return socket_.Release(); }

 private:
  OwnedSocket socket_;
  u_short port_ = 0;
};

// A port on 127.0.0.1 that is bound but not listening: connections to it are
// refused at once.
class RefusingPort {
 public:
  RefusingPort();
  std::string PortText() const { return std::to_string(port_); }

 private:
  OwnedSocket socket_;
  u_short port_ = 0;
};

// A datagram socket on 127.0.0.1, connected to a port that sent it datagram
// and was then closed: the datagram waits to be read, and the next send
// brings the port's refusal back, which fails the recv after it
// (RefusedDatagram()). The caller owns the handle.
SOCKET DatagramToAClosedPort(const std::string& datagram);

// The IPv4 loopback address and port as a sockaddr_in.
sockaddr_in LoopbackAddress(u_short port);

}  // namespace panel::test
