#include "tools/engine_sim/flightgear_source.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "net/NxTcpIpcUdp_0.h"
#include "tools/engine_sim/background_thread.h"
#include "tools/engine_sim/flightgear_feed.h"
#include "tools/engine_sim/server_socket.h"
#include "win32_api.h"

namespace engine_sim {

namespace {

// How long a wait for a datagram may last before the thread looks for a
// stop again.
constexpr long kLongestWaitMicroseconds = 100'000;
// The largest UDP payload: a datagram is never cut short.
constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

struct FlightGearSource::State {
  State(const FlightGearOptions& options, SOCKET handle) : socket(handle), feed(options.limits) {}

  Socket socket;
  std::uint16_t port = 0;
  mutable std::mutex lock;
  FlightGearFeed feed;  // under lock
  std::jthread thread;

  void Receive(const std::stop_token& stop) {
    std::vector<char> buffer(kLargestDatagram);
    while (!stop.stop_requested()) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket.Get(), &readable);
      timeval timeout{0, kLongestWaitMicroseconds};
      const int ready = select(static_cast<int>(socket.Get() + 1), &readable, nullptr, nullptr, &timeout);
      if (ready == SOCKET_ERROR) {
        std::fprintf(stderr, "engine-sim: stopped receiving FlightGear's lines: %s\n",
                     panel::WinSockErrorText(WSAGetLastError()).c_str());
        return;
      }
      if (ready == 0) continue;
      const int got = recv(socket.Get(), buffer.data(), static_cast<int>(buffer.size()), 0);
      if (got <= 0) continue;
      const std::lock_guard<std::mutex> hold(lock);
      feed.Take(std::string_view(buffer.data(), static_cast<std::size_t>(got)), FlightGearFeed::Clock::now());
    }
  }
};

FlightGearSource::FlightGearSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

FlightGearSource::~FlightGearSource() {
  if (state_->thread.joinable()) {
    state_->thread.request_stop();
    state_->thread.join();
  }
}

std::unique_ptr<FlightGearSource> FlightGearSource::Listen(const FlightGearOptions& options, std::string& error) {
  const std::optional<sockaddr_in> address = Ipv4SocketAddress(options.address, options.port);
  if (!address) {
    error = "--source flightgear: \"" + options.address + "\" is not an IPv4 address";
    return nullptr;
  }
  auto state = std::make_unique<State>(options, socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  const std::optional<std::uint16_t> port = BindTo(state->socket.Get(), *address);
  if (!port) {
    error = "cannot receive FlightGear's lines on " + options.address + " UDP port " + std::to_string(options.port) +
            ": " + panel::WinSockErrorText(WSAGetLastError());
    return nullptr;
  }
  state->port = *port;
  return std::make_unique<FlightGearSource>(std::move(state));
}

std::uint16_t FlightGearSource::Port() const { return state_->port; }

void FlightGearSource::Start() {
  State* state = state_.get();
  state->thread = StartBackgroundThread([state](std::stop_token stop) { state->Receive(stop); });
}

std::string ProtocolFileBesideProgram() {
  constexpr const char* kName = "engine-panel.xml";
  std::string path(4096, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return kName;
  path.resize(length);
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return kName;
  return path.substr(0, slash + 1) + kName;
}

panel::EngineReadings FlightGearSource::Now() const {
  const std::lock_guard<std::mutex> hold(state_->lock);
  return state_->feed.Readings(FlightGearFeed::Clock::now());
}

}  // namespace engine_sim
