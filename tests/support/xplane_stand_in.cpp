#include "tests/support/xplane_stand_in.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "data/link_block.h"
#include "engine_sim/common/background_thread.h"
#include "lan/udp_socket.h"

namespace panel::test {

using lan::UdpAddress;
using lan::UdpSocket;

namespace {

constexpr std::size_t kRequestSize = 413;
constexpr std::size_t kNameSize = 400;
// Pairs per answer: fewer than engine-sim subscribes to, so that a period
// takes more than one datagram.
constexpr std::size_t kPairsPerDatagram = 8;
constexpr std::chrono::milliseconds kTick{1};

struct Subscriber {
  std::map<std::uint32_t, std::string> names;  // by index
  std::uint32_t frequency = 0;                 // the highest of its subscriptions
  XPlaneStandIn::Clock::time_point next;
};

}  // namespace

struct XPlaneStandIn::State {
  Options options;
  mutable std::mutex mutex;
  std::map<std::string, float> values;
  std::map<std::pair<std::uint32_t, std::uint16_t>, Subscriber> subscribers;
  std::optional<Clock::time_point> setSentAt;
  bool setPending = false;
  bool dropped = false;  // the first subscription of options.dropFirstOf
  std::unique_ptr<lan::UdpSocket> socket;
  std::unique_ptr<lan::UdpSocket> sendSocket;  // with answerFromSendPort
  std::jthread thread;

  lan::UdpSocket& Sender() { return sendSocket ? *sendSocket : *socket; }

  void Open() {
    std::string error;
    socket = lan::UdpSocket::Open(lan::kLoopbackIp, options.port, error);
    if (socket && options.answerFromSendPort) sendSocket = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
    if (!socket || (options.answerFromSendPort && !sendSocket)) throw std::runtime_error("X-Plane stand-in: " + error);
    options.port = socket->Port();
    thread = engine_sim::StartBackgroundThread([this](const std::stop_token& stop) { Run(stop); });
  }

  void Close() {
    if (thread.joinable()) {
      thread.request_stop();
      thread.join();
    }
    socket.reset();
    sendSocket.reset();
    const std::scoped_lock lock(mutex);
    subscribers.clear();
  }

  void Run(const std::stop_token& stop) {
    std::array<std::byte, 1024> buffer;
    while (!stop.stop_requested()) {
      lan::UdpAddress from;
      if (const auto length = socket->Receive(buffer, from, kTick)) Subscribe(std::span(buffer).first(*length), from);
      SendDue();
    }
  }

  void Subscribe(std::span<const std::byte> request, const lan::UdpAddress& from) {
    if (request.size() != kRequestSize || std::memcmp(request.data(), "RREF", 5) != 0) return;
    const std::uint32_t frequency = GetU32(request.data() + 5);
    const std::uint32_t index = GetU32(request.data() + 9);
    std::string name(reinterpret_cast<const char*>(request.data() + 13), kNameSize);
    name.resize(std::strlen(name.c_str()));
    const std::scoped_lock lock(mutex);
    if (!dropped && name == options.dropFirstOf) {
      dropped = true;
      return;
    }
    Subscriber& subscriber = subscribers[{from.ip, from.port}];
    if (frequency == 0) {
      subscriber.names.erase(index);
    } else {
      subscriber.names[index] = name;
      subscriber.frequency = std::max(subscriber.frequency, frequency);
    }
    if (subscriber.names.empty()) subscribers.erase({from.ip, from.port});
  }

  void SendDue() {
    const Clock::time_point now = Clock::now();
    const std::scoped_lock lock(mutex);
    for (auto& [address, subscriber] : subscribers) {
      if (now < subscriber.next) continue;
      subscriber.next = now + std::chrono::microseconds(1'000'000 / subscriber.frequency);
      std::vector<std::byte> datagram;
      const auto flush = [&] {
        if (datagram.size() <= 5) return;
        Sender().Send(lan::UdpAddress{address.first, address.second}, datagram);
        datagram.clear();
      };
      for (const auto& [index, name] : subscriber.names) {
        if (datagram.empty()) {
          datagram.resize(5);
          std::memcpy(datagram.data(), "RREF,", 5);
        }
        const auto value = values.find(name);
        const float number = value == values.end() ? 0.0f : value->second;
        datagram.resize(datagram.size() + 8);
        PutU32(datagram.data() + datagram.size() - 8, index);
        std::memcpy(datagram.data() + datagram.size() - 4, &number, 4);
        if ((datagram.size() - 5) / 8 == kPairsPerDatagram) flush();
      }
      flush();
      if (setPending) {
        setPending = false;
        setSentAt = Clock::now();
      }
    }
  }
};

XPlaneStandIn::XPlaneStandIn(const std::map<std::string, float>& values, std::uint16_t port)
    : XPlaneStandIn(values, Options{port, false, {}}) {}

XPlaneStandIn::XPlaneStandIn(const std::map<std::string, float>& values, const Options& options)
    : state_(std::make_unique<State>()) {
  state_->values = values;
  state_->options = options;
  state_->Open();
}

XPlaneStandIn::~XPlaneStandIn() { state_->Close(); }

std::uint16_t XPlaneStandIn::Port() const { return state_->options.port; }

std::uint16_t XPlaneStandIn::SendPort() const {
  if (!state_->socket) return 0;
  return state_->Sender().Port();
}

void XPlaneStandIn::Stop() { state_->Close(); }

void XPlaneStandIn::Start() { state_->Open(); }

void XPlaneStandIn::Set(const std::string& name, float value) {
  const std::scoped_lock lock(state_->mutex);
  state_->values[name] = value;
  state_->setPending = true;
  state_->setSentAt.reset();
}

std::optional<XPlaneStandIn::Clock::time_point> XPlaneStandIn::SetSentAt() const {
  const std::scoped_lock lock(state_->mutex);
  return state_->setSentAt;
}

std::size_t XPlaneStandIn::Subscriptions() const {
  const std::scoped_lock lock(state_->mutex);
  std::size_t count = 0;
  for (const auto& [address, subscriber] : state_->subscribers) count += subscriber.names.size();
  return count;
}

std::vector<std::uint16_t> XPlaneStandIn::SubscriberPorts() const {
  const std::scoped_lock lock(state_->mutex);
  std::vector<std::uint16_t> ports;
  for (const auto& [address, subscriber] : state_->subscribers) ports.push_back(address.second);
  return ports;
}

std::map<std::pair<std::uint32_t, std::uint16_t>, std::size_t> XPlaneStandIn::SubscriptionsBySender() const {
  const std::scoped_lock lock(state_->mutex);
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::size_t> counts;
  for (const auto& [address, subscriber] : state_->subscribers) counts[address] = subscriber.names.size();
  return counts;
}

}  // namespace panel::test
