#include "engine_sim/serve/tcp_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <utility>

#include "net/NxTcpIpcUdp_0.h"
#include "engine_sim/common/background_thread.h"
#include "engine_sim/common/value_request.h"
#include "data/reply_text.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/serve/sim_values.h"
#include "engine_sim/serve/server_socket.h"
#include "win32_api.h"

namespace engine_sim {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the loop may sleep before it looks for a stop again.
constexpr milliseconds kLongestWait{100};
// A connection is not read while this many reply parts wait for it: a
// client that sends without reading then fills its own socket buffers and
// TCP holds it back, while its memory here stays this small.
constexpr std::size_t kMostWaitingParts = 16;
// How long the listener rests after an accept that failed for want of
// resources (descriptors, memory), which would otherwise report it again at once.
constexpr milliseconds kAcceptRest{100};
// Connections taken from the listener in one turn of the loop, so that a
// flood of new ones cannot keep the established ones waiting.
constexpr int kAcceptsPerTurn = 16;

// Bytes of a reply that go out in one write, not before due.
struct Part {
  std::string bytes;
  Clock::time_point due;
};

struct Connection {
  Socket socket;
  std::uint32_t address = 0;  // the client's
  RequestSplitter requests;
  std::deque<Part> parts;
  std::size_t sentOfFirst = 0;
  Clock::time_point lastDue;
  std::uint64_t replies = 0;
  bool ended = false;    // the client sent its last byte: what it asked is still answered
  bool closing = false;  // no more answers: closed once its parts are out

  // Whether more of the requests read may be answered now.
  bool HasRoom() const { return !closing && parts.size() < kMostWaitingParts; }
  // Whether more bytes may be read now.
  bool Reads() const { return HasRoom() && !ended; }
};

// A request's text for a message: control and other non-ASCII bytes as '?'.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  }
  return text;
}

bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }

}  // namespace

struct TcpServer::State {
  State(const TcpOptions& options, char separator, Source& values)
      : options(options), separator(separator), values(values) {}

  TcpOptions options;
  char separator;
  Source& values;
  Socket listener;
  std::uint16_t port = 0;
  std::size_t mostConnections = MostSelectableConnections();
  std::list<Connection> connections;
  std::map<std::uint32_t, std::size_t> perAddress;  // connections by client address, none at 0
  Clock::time_point acceptAgain;
  std::atomic<std::uint64_t> requests{0};
  std::optional<ReportLines> report;
  std::jthread thread;

  void Serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      fd_set readable;
      fd_set writable;
      FD_ZERO(&readable);
      FD_ZERO(&writable);
      SOCKET highest = listener.Get();
      const Clock::time_point now = Clock::now();
      auto wake = now + kLongestWait;
      if (now >= acceptAgain) FD_SET(listener.Get(), &readable);
      for (const Connection& c : connections) {
        highest = std::max(highest, c.socket.Get());
        if (c.Reads()) FD_SET(c.socket.Get(), &readable);
        if (c.parts.empty()) continue;
        if (c.parts.front().due <= now) {
          FD_SET(c.socket.Get(), &writable);
        } else {
          wake = std::min(wake, c.parts.front().due);
        }
      }
      const auto wait = std::max(std::chrono::ceil<std::chrono::microseconds>(wake - Clock::now()),
                                 std::chrono::microseconds(0));
      timeval timeout{static_cast<long>(wait.count() / 1000000), static_cast<long>(wait.count() % 1000000)};
      const int ready = select(static_cast<int>(highest + 1), &readable, &writable, nullptr, &timeout);
      if (ready == SOCKET_ERROR) {
        report->Note("the data server stopped: " + panel::WinSockErrorText(WSAGetLastError()));
        return;
      }
      if (ready > 0 && FD_ISSET(listener.Get(), &readable)) Accept();
      for (auto c = connections.begin(); c != connections.end();) {
        const bool keep = (ready <= 0 || !FD_ISSET(c->socket.Get(), &readable) || Receive(*c)) && Answer(*c) &&
                          SendDue(*c) && Answer(*c);
        c = keep ? std::next(c) : Drop(c);
      }
    }
  }

  std::list<Connection>::iterator Drop(std::list<Connection>::iterator c) {
    const auto count = perAddress.find(c->address);
    if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
    return connections.erase(c);
  }

  // Takes up to kAcceptsPerTurn waiting connections. One beyond the limit
  // (of all, or of its client address), or one this host's select cannot
  // watch, is closed at once: its client fails at once instead of waiting
  // unanswered.
  void Accept() {
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
      sockaddr_in peer{};
      int peerLength = sizeof peer;
      Socket client(accept(listener.Get(), reinterpret_cast<sockaddr*>(&peer), &peerLength));
      if (client.Get() == INVALID_SOCKET) {
        if (!WouldBlock()) acceptAgain = Clock::now() + kAcceptRest;
        return;
      }
      if (options.closeAfter == std::uint64_t{0}) continue;
      if (connections.size() >= mostConnections || !Selectable(client.Get())) {
        report->Note("refused a data client: already serving " + std::to_string(connections.size()) +
                     " connections");
        continue;
      }
      const std::uint32_t address = peer.sin_family == AF_INET ? ntohl(peer.sin_addr.s_addr) : 0;
      std::size_t& held = perAddress[address];
      if (held >= kMostConnectionsPerAddress) {
        report->Note("refused a data client: its address already holds " + std::to_string(held) + " connections");
        continue;
      }
      ++held;
      u_long nonBlocking = 1;
      ioctlsocket(client.Get(), FIONBIO, &nonBlocking);
      KeepAlive(client.Get());
      Connection& added = connections.emplace_back();
      added.socket = std::move(client);
      added.address = address;
    }
  }

  // Takes what came. False when the connection is done with (broken: no
  // reply could reach the client).
  bool Receive(Connection& c) {
    char chunk[4096];
    const int got = recv(c.socket.Get(), chunk, sizeof chunk, 0);
    if (got == 0) {
      c.ended = true;
      return true;
    }
    if (got < 0) return WouldBlock();
    c.requests.Add(std::string_view(chunk, static_cast<std::size_t>(got)));
    return true;
  }

  // Answers the whole requests that came while the connection has room for
  // their replies; the rest wait in its splitter. A request that is not one,
  // or the end of what the client sends, ends the answers: the connection
  // closes once the replies owed before it are out. True: Answer never
  // drops a connection itself.
  bool Answer(Connection& c) {
    while (c.HasRoom()) {
      bool overlong = false;
      const std::optional<std::string> text = c.requests.Take(overlong);
      if (overlong) {
        report->Note("closed a data client that sent " + std::to_string(kRequestLimit) +
                     " bytes without a zero byte");
        c.closing = true;
        return true;
      }
      if (!text) {
        c.closing = c.ended;
        return true;
      }
      const std::optional<ValueRequest> request = ParseValueRequest(*text);
      if (!request) {
        report->Note("closed a data client that sent \"" + Printable(*text) + "\", not offset,size,type");
        c.closing = true;
        return true;
      }
      requests.fetch_add(1, std::memory_order_relaxed);
      Schedule(c, request->type == panel::kTextRequestType
                      ? AircraftTextAt(AircraftTextsOf(values), request->offset) + '\0'
                      : ReplyBytes(values.Value(*request), separator));
      if (options.closeAfter && ++c.replies >= *options.closeAfter) c.closing = true;
    }
    return true;
  }

  void Schedule(Connection& c, const std::string& reply) {
    Clock::time_point due = std::max(Clock::now(), c.lastDue) + milliseconds(options.delayMs);
    if (options.splitMs) {
      const std::size_t half = reply.size() / 2;
      c.parts.push_back(Part{reply.substr(0, half), due});
      due += milliseconds(*options.splitMs);
      c.parts.push_back(Part{reply.substr(half), due});
    } else {
      c.parts.push_back(Part{reply, due});
    }
    c.lastDue = due;
  }

  // Sends the parts that are due. False when the connection is done with.
  bool SendDue(Connection& c) {
    while (!c.parts.empty() && c.parts.front().due <= Clock::now()) {
      const std::string& bytes = c.parts.front().bytes;
      const int sent = send(c.socket.Get(), bytes.data() + c.sentOfFirst,
                            static_cast<int>(bytes.size() - c.sentOfFirst), 0);
      if (sent < 0) return WouldBlock();
      c.sentOfFirst += static_cast<std::size_t>(sent);
      if (c.sentOfFirst < bytes.size()) return true;
      c.parts.pop_front();
      c.sentOfFirst = 0;
    }
    return !(c.closing && c.parts.empty());
  }
};

TcpServer::TcpServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

TcpServer::~TcpServer() {
  if (state_->thread.joinable()) {
    state_->thread.request_stop();
    state_->thread.join();
  }
}

std::unique_ptr<TcpServer> TcpServer::Listen(const TcpOptions& options, char separator, Source& values,
                                             std::string& error) {
  RaiseDescriptorLimit();
  auto state = std::make_unique<State>(options, separator, values);
  const std::optional<sockaddr_in> address = Ipv4SocketAddress(options.listen, options.port);
  if (!address) {
    error = "--listen: \"" + options.listen + "\" is not an IPv4 address";
    return nullptr;
  }
  state->listener = ListenTcp(*address, error);
  sockaddr_in bound{};
  int length = sizeof bound;
  if (state->listener.Get() == INVALID_SOCKET ||
      getsockname(state->listener.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return nullptr;
  }
  state->port = ntohs(bound.sin_port);
  return std::make_unique<TcpServer>(std::move(state));
}

std::uint16_t TcpServer::Port() const { return state_->port; }

void TcpServer::Start() {
  State* state = state_.get();
  state->report.emplace("requests", [state] { return state->requests.load(std::memory_order_relaxed); });
  state->thread = StartBackgroundThread([state](std::stop_token stop) { state->Serve(stop); });
}

}  // namespace engine_sim
