#include "engine_sim/serve/announcer.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "engine_sim/common/background_thread.h"
#include "lan/network_interfaces.h"
#include "lan/udp_socket.h"

namespace engine_sim {

struct Announcer::State {
  std::unique_ptr<lan::UdpSocket> socket;
  std::vector<std::uint8_t> datagram;
  std::string name;  // as the datagram carries it
  std::uint32_t listenIp = 0;  // lan::kAnyIp: out of every interface
  std::mutex mutex;  // only for the wait between two rounds
  std::condition_variable_any wake;
  std::jthread thread;  // last: stopped and joined before the rest goes

  // One datagram out of each interface that can multicast and reach the servers.
  void SendRound() {
    const std::span<const std::byte> bytes = std::as_bytes(std::span(datagram));
    for (const lan::NetworkInterface& entry : lan::UpInterfaces()) {
      if (entry.multicast && (listenIp == lan::kAnyIp || entry.ip == listenIp)) {
        socket->SendMulticast(entry.ip, {panel::kAnnouncementGroup, panel::kAnnouncementPort}, bytes);
      }
    }
  }

  void Run(std::stop_token stop) {
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
      SendRound();
      wake.wait_for(lock, stop, kAnnouncementInterval, [] { return false; });
    }
  }
};

Announcer::Announcer(std::unique_ptr<State> state) : state_(std::move(state)) {}

Announcer::~Announcer() = default;

const std::string& Announcer::Name() const { return state_->name; }

std::string AnnouncingLine(const std::string& name) {
  return std::string("announcing on ") + panel::kAnnouncementGroupText + ":" +
         std::to_string(panel::kAnnouncementPort) + " as " + name;
}

std::unique_ptr<Announcer> Announcer::Start(const panel::Announcement& what, std::uint32_t listenIp,
                                            std::string& error) {
  auto state = std::make_unique<State>();
  state->listenIp = listenIp;
  state->socket = lan::UdpSocket::Open(lan::kAnyIp, 0, error);
  if (!state->socket) return nullptr;
  state->datagram = panel::EncodeAnnouncement(what);
  state->name = panel::ParseAnnouncement(state->datagram.data(), state->datagram.size()).value_or(what).name;
  State* running = state.get();
  state->thread = StartBackgroundThread([running](std::stop_token stop) { running->Run(stop); });
  return std::make_unique<Announcer>(std::move(state));
}

}  // namespace engine_sim
