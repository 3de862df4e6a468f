// The link server on Linux: the link's abstract socket, one poll loop for
// every client, and the stop signals read from a signalfd.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <vector>

#include "data/link_endpoint.h"
#include "data/unix_socket.h"
#include "engine_sim/serve/link_server.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/serve/sim_values.h"

namespace engine_sim {

namespace {

using panel::FileDescriptor;

// Link clients served at once; one more is accepted and closed at once, so
// that it fails instead of waiting. Each holds a descriptor and up to one
// block each way.
constexpr std::size_t kMostConnections = 256;
// How long the listener rests after an accept that failed for want of
// descriptors or memory, which poll would otherwise report again at once.
constexpr std::chrono::milliseconds kAcceptRest{100};

// One connected client: what it sent so far, and the answer not yet sent.
struct Connection {
  FileDescriptor socket;
  std::vector<std::byte> incoming;
  std::vector<std::byte> outgoing;
  std::size_t outgoing_sent = 0;
};

void AppendLength(std::vector<std::byte>& out, std::uint32_t length) {
  out.resize(out.size() + 4);
  panel::PutU32(out.data() + out.size() - 4, length);
}

class Server {
 public:
  Server(Source& source, panel::ReadForms forms, FileDescriptor listener, FileDescriptor signals)
      : source_(source), memory_(source), forms_(forms), listener_(std::move(listener)), signals_(std::move(signals)),
        report_("exchanges", [this] { return source_.Exchanges().value_or(exchanges_.load(std::memory_order_relaxed)); }) {}

  int Run() {
    while (!stopping_) {
      const auto now = std::chrono::steady_clock::now();
      // A resting listener is left out (fd -1 is skipped by poll).
      std::vector<pollfd> entries{{now >= accept_again_ ? listener_.Get() : -1, POLLIN, 0},
                                  {signals_.Get(), POLLIN, 0}};
      for (const Connection& c : connections_) {
        entries.push_back({c.socket.Get(), static_cast<short>(c.outgoing.empty() ? POLLIN : POLLOUT), 0});
      }
      const int wait = now >= accept_again_ ? -1 : static_cast<int>(kAcceptRest.count());
      const int ready = poll(entries.data(), entries.size(), wait);
      if (ready < 0 && errno != EINTR) {
        std::fprintf(stderr, "engine-sim: poll failed: %s\n", std::strerror(errno));
        return 1;
      }
      if (ready <= 0) continue;
      if (entries[1].revents != 0) stopping_ = true;
      auto connection = connections_.begin();
      for (std::size_t i = 2; i < entries.size(); ++i) {
        const bool keep = entries[i].revents == 0 || Service(*connection);
        connection = keep ? std::next(connection) : connections_.erase(connection);
      }
      if (entries[0].revents & POLLIN) Accept();
    }
    return 0;
  }

 private:
  void Accept() {
    for (;;) {
      FileDescriptor client(accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!client.Valid()) {
        if (errno != EAGAIN && errno != EINTR) accept_again_ = std::chrono::steady_clock::now() + kAcceptRest;
        return;
      }
      // Only this user's programs may read this user's simulator.
      if (panel::PeerUid(client.Get()) != static_cast<long>(geteuid())) {
        report_.Note("refused a link client of another user");
        continue;
      }
      if (connections_.size() >= kMostConnections) {
        report_.Note("refused a link client: already serving " + std::to_string(kMostConnections));
        continue;
      }
      connections_.push_back(Connection{std::move(client), {}, {}, 0});
    }
  }

  // Reads what came, answers every whole block, sends what is pending.
  // False when the connection is done with.
  bool Service(Connection& c) {
    if (!c.outgoing.empty()) return SendPending(c);
    std::array<std::byte, 65536> chunk;
    const ssize_t n = recv(c.socket.Get(), chunk.data(), chunk.size(), 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    c.incoming.insert(c.incoming.end(), chunk.begin(), chunk.begin() + n);
    while (c.incoming.size() >= 4) {
      const std::uint32_t length = panel::GetU32(c.incoming.data());
      if (length < panel::kTerminatorSize || length > panel::kBlockAreaSize) {
        report_.Note("closed a link client that sent a block of " + std::to_string(length) + " bytes");
        return false;
      }
      if (c.incoming.size() < 4 + length) break;
      Answer(c, std::span(c.incoming).subspan(4, length));
      c.incoming.erase(c.incoming.begin(), c.incoming.begin() + 4 + length);
    }
    return c.outgoing.empty() || SendPending(c);
  }

  void Answer(Connection& c, std::span<std::byte> block) {
    exchanges_.fetch_add(1, std::memory_order_relaxed);
    if (panel::ServeBlock(block, memory_, forms_)) {
      AppendLength(c.outgoing, static_cast<std::uint32_t>(block.size()));
      c.outgoing.insert(c.outgoing.end(), block.begin(), block.end());
    } else {
      AppendLength(c.outgoing, 0);
    }
  }

  bool SendPending(Connection& c) {
    const ssize_t n = send(c.socket.Get(), c.outgoing.data() + c.outgoing_sent,
                           c.outgoing.size() - c.outgoing_sent, MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    c.outgoing_sent += static_cast<std::size_t>(n);
    if (c.outgoing_sent == c.outgoing.size()) {
      c.outgoing.clear();
      c.outgoing_sent = 0;
    }
    return true;
  }

  Source& source_;
  SimValues memory_;
  panel::ReadForms forms_;
  FileDescriptor listener_;
  FileDescriptor signals_;
  std::list<Connection> connections_;
  std::chrono::steady_clock::time_point accept_again_;
  std::atomic<std::uint64_t> exchanges_{0};
  bool stopping_ = false;
  // Last: its thread reads the members above, and it prints the last count as it goes.
  ReportLines report_;
};

}  // namespace

int RunLinkServer(Source& source, panel::ReadForms forms, const std::function<void()>& started) {
  // Ctrl+C, SIGTERM and a closed terminal (SIGHUP) end the loop, not the process.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  FileDescriptor signals(signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals.Valid()) {
    std::fprintf(stderr, "engine-sim: cannot watch for signals: %s\n", std::strerror(errno));
    return 1;
  }
  const std::string name = panel::LinkEndpointName();
  FileDescriptor listener = panel::ListenAbstract(name);
  if (!listener.Valid()) {
    if (errno == EADDRINUSE) {
      std::fprintf(stderr, "engine-sim: another link server is already serving \"%s\"\n", name.c_str());
      return 2;
    }
    std::fprintf(stderr, "engine-sim: cannot serve the link \"%s\": %s\n", name.c_str(), std::strerror(errno));
    return 1;
  }
  Server server(source, forms, std::move(listener), std::move(signals));
  started();
  return server.Run();
}

}  // namespace engine_sim
