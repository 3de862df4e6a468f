#include "tools/engine_sim/tcp_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <list>
#include <optional>
#include <utility>

#include "net/NxTcpIpcUdp_0.h"
#include "tools/engine_sim/background_thread.h"
#include "tools/engine_sim/server_socket.h"
#include "tools/engine_sim/value_request.h"
#include "win32_api.h"

namespace engine_sim {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Windows' fd_set holds 64 sockets, the listener among them.
constexpr std::size_t kMostConnections = 60;
// How long the loop may sleep before it looks for a stop again.
constexpr milliseconds kLongestWait{100};

// Bytes of a reply that go out in one write, not before due.
struct Part {
  std::string bytes;
  Clock::time_point due;
};

struct Connection {
  Socket socket;
  RequestSplitter requests;
  std::deque<Part> parts;
  std::size_t sentOfFirst = 0;
  Clock::time_point lastDue;
  std::uint64_t replies = 0;
  bool closing = false;  // closed once its parts are out
};

void PrintRequests(std::uint64_t requests) {
  std::printf("requests: %llu\n", static_cast<unsigned long long>(requests));
  std::fflush(stdout);
}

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
  std::list<Connection> connections;
  std::uint64_t requests = 0;
  std::jthread thread;

  void Serve(const std::stop_token& stop) {
    auto nextReport = Clock::now() + std::chrono::seconds(1);
    while (!stop.stop_requested()) {
      fd_set readable;
      fd_set writable;
      FD_ZERO(&readable);
      FD_ZERO(&writable);
      SOCKET highest = listener.Get();
      if (connections.size() < kMostConnections) FD_SET(listener.Get(), &readable);
      auto wake = std::min(Clock::now() + kLongestWait, nextReport);
      for (const Connection& c : connections) {
        FD_SET(c.socket.Get(), &readable);
        highest = std::max(highest, c.socket.Get());
        if (c.parts.empty()) continue;
        if (c.parts.front().due <= Clock::now()) {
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
        std::fprintf(stderr, "engine-sim: the data server stopped: %s\n",
                     panel::WinSockErrorText(WSAGetLastError()).c_str());
        return;
      }
      if (Clock::now() >= nextReport) {
        PrintRequests(requests);
        nextReport += std::chrono::seconds(1);
      }
      if (ready > 0 && FD_ISSET(listener.Get(), &readable)) Accept();
      for (auto c = connections.begin(); c != connections.end();) {
        const bool keep = (ready <= 0 || !FD_ISSET(c->socket.Get(), &readable) || Receive(*c)) && SendDue(*c);
        c = keep ? std::next(c) : connections.erase(c);
      }
    }
  }

  void Accept() {
    Socket client(accept(listener.Get(), nullptr, nullptr));
    if (client.Get() == INVALID_SOCKET) return;
    if (options.closeAfter == std::uint64_t{0}) return;
    u_long nonBlocking = 1;
    ioctlsocket(client.Get(), FIONBIO, &nonBlocking);
    connections.push_back(Connection{std::move(client), {}, {}, 0, {}, 0, false});
  }

  // Takes what came and answers each whole request. False when the
  // connection is done with.
  bool Receive(Connection& c) {
    char chunk[4096];
    const int got = recv(c.socket.Get(), chunk, sizeof chunk, 0);
    if (got == 0) return false;
    if (got < 0) return WouldBlock();
    if (c.closing) return true;
    c.requests.Add(std::string_view(chunk, static_cast<std::size_t>(got)));
    for (;;) {
      bool overlong = false;
      const std::optional<std::string> text = c.requests.Take(overlong);
      if (overlong) {
        std::fprintf(stderr, "engine-sim: closed a data client that sent more than %zu bytes without a zero byte\n",
                     kRequestLimit);
        return false;
      }
      if (!text) return true;
      const std::optional<ValueRequest> request = ParseValueRequest(*text);
      if (!request) {
        std::fprintf(stderr, "engine-sim: closed a data client that sent \"%s\", not offset,size,type\n",
                     Printable(*text).c_str());
        return false;
      }
      ++requests;
      Schedule(c, ReplyBytes(values.Value(*request), separator));
      if (options.closeAfter && ++c.replies >= *options.closeAfter) {
        c.closing = true;
        return true;
      }
    }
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
    PrintRequests(state_->requests);
  }
}

std::unique_ptr<TcpServer> TcpServer::Listen(const TcpOptions& options, char separator, Source& values,
                                             std::string& error) {
  auto state = std::make_unique<State>(options, separator, values);
  const std::optional<sockaddr_in> address = Ipv4SocketAddress(options.listen, options.port);
  if (!address) {
    error = "--listen: \"" + options.listen + "\" is not an IPv4 address";
    return nullptr;
  }
  state->listener = Socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  const SOCKET listener = state->listener.Get();
  const std::optional<std::uint16_t> port = BindTo(listener, *address);
  u_long nonBlocking = 1;
  if (!port || listen(listener, SOMAXCONN) != 0 || ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
    error = "cannot listen on " + options.listen + " port " + std::to_string(options.port) + ": " +
            panel::WinSockErrorText(WSAGetLastError());
    return nullptr;
  }
  state->port = *port;
  return std::make_unique<TcpServer>(std::move(state));
}

std::uint16_t TcpServer::Port() const { return state_->port; }

void TcpServer::Start() {
  State* state = state_.get();
  state->thread = StartBackgroundThread([state](std::stop_token stop) { state->Serve(stop); });
}

}  // namespace engine_sim
