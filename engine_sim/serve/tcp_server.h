// engine-sim's data server for network mode: a TCP listener and its
// connections, served on a thread of their own beside the link server. Each
// request ("offset,size,type" and a zero byte) gets one reply (the value as
// decimal text and a zero byte); every connection has its own requests,
// replies and timers, so a slow or broken client holds up no other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine_sim/sources/source.h"

namespace engine_sim {

// Where the data server listens, and how it misbehaves for tests.
struct TcpOptions {
  std::uint16_t port = 0;                  // 0: the system picks one
  std::string listen = "127.0.0.1";        // the IPv4 address to listen on
  std::optional<char> separator;           // the decimal separator; else the locale's
  std::optional<int> splitMs;              // each reply in two writes this many ms apart
  int delayMs = 0;                         // before each reply, ms
  std::optional<std::uint64_t> closeAfter; // replies per connection, then it is closed
};

// Connections one client address may hold, so that no device takes the
// places the others need (a panel holds one).
inline constexpr std::size_t kMostConnectionsPerAddress = 16;

class TcpServer {
 public:
  // Listens on options.listen at options.port (0: a port the system picks).
  // WinSock must have been started. Nothing when that fails, with the
  // reason in error.
  static std::unique_ptr<TcpServer> Listen(const TcpOptions& options, char separator, Source& values,
                                           std::string& error);
  // Stops serving, closes every connection and prints the last count.
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // The port it listens on.
  std::uint16_t Port() const;
  // Serves on a thread of its own until destruction; values is asked on that
  // thread (beside the link server's, as source.h says). "requests: N"
  // (requests answered since start) is printed once a second by a report
  // thread of its own, so a console that does not take output holds up no
  // reply. A request that is not "offset,size,type", or kRequestLimit bytes
  // without a zero byte, closes that connection with a line on standard
  // error.
  //
  // Connections: each gets TCP keep-alive (a vanished client is gone within
  // about 20 s) and is never closed for being quiet. At most
  // MostSelectableConnections() are served, kMostConnectionsPerAddress of
  // them from one client address; a client beyond them is accepted and
  // closed at once, so it fails instead of waiting. Every request read
  // before a bad one, or before the client's end of sending, is answered
  // before the connection closes. A connection with
  // more than a few replies it has not taken is not read until it takes
  // them, which bounds the memory each client can make the server hold.
  void Start();

  // Made by Listen only: nobody else can make a State.
  struct State;
  explicit TcpServer(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace engine_sim
