// A client of engine-sim's web server for the tests, written against WinSock
// so that it runs natively and under Wine: requests of any shape as raw
// bytes, HTTP responses, and WebSocket frames. Every wait is bounded; a wait
// that runs out gives nothing (the test says what it expected).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine_readings.h"
#include "tests/net/loopback.h"

namespace panel::test {

inline constexpr std::chrono::milliseconds kWebWait{5000};

// A request's bytes: "METHOD TARGET HTTP/1.1", the header lines, an empty line.
std::string HttpRequest(std::string_view method, std::string_view target, const std::vector<std::string>& headers);
// The headers of a good WebSocket upgrade from this server's own page on port.
std::vector<std::string> UpgradeHeaders(std::uint16_t port);

struct HttpResponse {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;  // Content-Length bytes
  // The value of header name (matched ignoring case), or nothing.
  std::optional<std::string> Header(std::string_view name) const;
};

struct WebFrame {
  int opcode = 0;  // 1 text, 2 binary, 8 close, 9 ping, 10 pong
  std::string payload;
};

class WebClient {
 public:
  // Connects to 127.0.0.1:port from the loopback address from (Linux
  // answers all of 127.0.0.0/8: a test's devices each on an address of
  // their own). receiveBuffer > 0 sets SO_RCVBUF first: a client that stops
  // reading then holds the server's writes soon.
  explicit WebClient(std::uint16_t port, int receiveBuffer = 0, const char* from = "127.0.0.1");

  bool Connected() const { return connected_; }
  void Send(std::string_view bytes);
  // The next response, or nothing when the connection closed or wait ran out first.
  std::optional<HttpResponse> ReadResponse(std::chrono::milliseconds wait = kWebWait);
  // Sends a good upgrade to /live; true when it was switched (101).
  bool OpenLive(std::uint16_t port);
  // The next frame from the server (server frames carry no mask).
  std::optional<WebFrame> ReadFrame(std::chrono::milliseconds wait = kWebWait);
  // A frame with the mask every client frame carries.
  void SendFrame(int opcode, std::string_view payload);
  // The readings of the next binary frame, pings answered on the way;
  // nothing when another frame or none came.
  std::optional<EngineReadings> ReadReadings(std::chrono::milliseconds wait = kWebWait);
  // True when the server ended the connection within wait (what came first is dropped).
  bool ClosedWithin(std::chrono::milliseconds wait);

 private:
  // Reads what has come into buffer_, waiting until deadline at most: End
  // when the server closed the connection (or reset it).
  enum class Received { Bytes, End, Nothing };
  Received Receive(std::chrono::steady_clock::time_point deadline);
  // Reads more bytes into buffer_; false on close, error or deadline.
  bool Fill(std::chrono::steady_clock::time_point deadline);
  // Takes count bytes from the front of buffer_, reading as needed.
  std::optional<std::string> Take(std::size_t count, std::chrono::steady_clock::time_point deadline);

  OwnedSocket socket_;
  bool connected_ = false;
  std::string buffer_;
};

// The readings of an 80-byte message; nothing for another length.
std::optional<EngineReadings> DecodeReadings(std::string_view message);

}  // namespace panel::test
