#include "tests/support/xplane_beacon_stand_in.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "data/link_block.h"
#include "engine_sim/common/background_thread.h"

namespace panel::test {

using lan::UdpAddress;
using lan::UdpSocket;

std::vector<std::byte> BeaconDatagram(const AnnouncedXPlane& xplane) {
  std::vector<std::byte> datagram(21);
  std::memcpy(datagram.data(), "BECN", 5);
  datagram[5] = std::byte{1};  // major version
  datagram[6] = std::byte{2};  // minor version
  PutU32(datagram.data() + 7, 1);  // X-Plane
  PutU32(datagram.data() + 11, static_cast<std::uint32_t>(xplane.version));
  PutU32(datagram.data() + 15, xplane.role);
  datagram[19] = static_cast<std::byte>(xplane.port & 0xFF);
  datagram[20] = static_cast<std::byte>(xplane.port >> 8);
  for (const char c : xplane.name) datagram.push_back(static_cast<std::byte>(c));
  datagram.push_back(std::byte{0});
  datagram.push_back(std::byte{0x99});  // a further port, 49305
  datagram.push_back(std::byte{0xC0});
  return datagram;
}

struct BeaconStandIn::State {
  lan::UdpAddress to;
  std::unique_ptr<lan::UdpSocket> socket;
  std::mutex mutex;
  std::vector<AnnouncedXPlane> xplanes;  // under mutex
  std::jthread thread;

  void Run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      {
        const std::scoped_lock lock(mutex);
        for (const AnnouncedXPlane& xplane : xplanes) socket->Send(to, BeaconDatagram(xplane));
      }
      std::this_thread::sleep_for(kBeaconStandInPeriod);
    }
  }
};

BeaconStandIn::BeaconStandIn(const lan::UdpAddress& to) : state_(std::make_unique<State>()) {
  state_->to = to;
  std::string error;
  state_->socket = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
  if (!state_->socket) throw std::runtime_error("beacon stand-in: " + error);
  state_->thread = engine_sim::StartBackgroundThread([this](const std::stop_token& stop) { state_->Run(stop); });
}

BeaconStandIn::~BeaconStandIn() {
  state_->thread.request_stop();
  state_->thread.join();
}

void BeaconStandIn::Announce(const std::vector<AnnouncedXPlane>& xplanes) {
  const std::scoped_lock lock(state_->mutex);
  state_->xplanes = xplanes;
}

}  // namespace panel::test
