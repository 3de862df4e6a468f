// --source xplane[=HOST[:PORT]]: the values X-Plane sends over its UDP
// dataref interface, taken on a thread of the source's own. Without an
// address, the X-Plane that X-Plane's beacon announces.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine_sim/common/background_thread.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/sources/source.h"
#include "engine_sim/sources/xplane/xplane_beacon.h"
#include "engine_sim/sources/xplane/xplane_finder.h"
#include "engine_sim/sources/xplane/xplane_protocol.h"
#include "lan/ipv4_text.h"
#include "lan/udp_socket.h"

namespace engine_sim {

namespace {

using Clock = XPlaneFeed::Clock;

// How long the thread waits for a datagram before it looks at the time again.
constexpr std::chrono::milliseconds kReceiveWait{50};
// Larger than any answer to our subscriptions or any beacon: a longer
// datagram is neither.
constexpr std::size_t kLongestDatagram = 2048;

class XPlaneSource : public Source {
 public:
  // Follows xplane; with beacons (a socket they come in on), the X-Plane
  // they announce, xplane until one is heard.
  XPlaneSource(std::unique_ptr<lan::UdpSocket> socket, const lan::UdpAddress& xplane, std::unique_ptr<lan::UdpSocket> beacons)
      : socket_(std::move(socket)), beacons_(std::move(beacons)), xplane_(xplane), finder_(xplane) {
    thread_ = StartBackgroundThread([this](const std::stop_token& stop) { Run(stop); });
  }
  // Ends the subscriptions, so X-Plane stops sending to a closed port.
  ~XPlaneSource() override {
    thread_.request_stop();
    thread_.join();
    SendSubscriptions(xplane_, AllDatarefs(), 0u);
  }
  XPlaneSource(const XPlaneSource&) = delete;
  XPlaneSource& operator=(const XPlaneSource&) = delete;

  panel::EngineReadings Readings() override {
    const std::scoped_lock lock(mutex_);
    return feed_.Readings(Clock::now());
  }
  std::optional<std::uint64_t> Exchanges() const override {
    const std::scoped_lock lock(mutex_);
    return feed_.Answers();
  }
  panel::AircraftIdentity Aircraft() override {
    const std::scoped_lock lock(mutex_);
    return feed_.Aircraft(Clock::now());
  }
  std::optional<panel::AircraftLimits> SimulatorLimits() override {
    const std::scoped_lock lock(mutex_);
    return feed_.Limits(Clock::now());
  }

 private:
  static std::vector<XPlaneDataref> AllDatarefs() {
    std::vector<XPlaneDataref> all;
    for (std::uint32_t i = 0; i < kXPlaneDatarefCount; ++i) all.push_back(static_cast<XPlaneDataref>(i));
    return all;
  }

  // xplane_ and finder_ belong to this thread.
  void Run(const std::stop_token& stop) {
    std::array<std::byte, kLongestDatagram> buffer;
    while (!stop.stop_requested()) {
      std::vector<XPlaneDataref> due;
      bool hint = false;
      {
        const std::scoped_lock lock(mutex_);
        const Clock::time_point now = Clock::now();
        if (beacons_) Follow(finder_.Next(now, feed_.Gone(now)));
        due = feed_.SubscriptionsDue(now);
        hint = feed_.HintDue(now);
      }
      SendSubscriptions(xplane_, due, std::nullopt);
      if (hint) Hint();
      lan::UdpAddress from;
      // X-Plane answers from a send port of its own, not the one it receives
      // on: only its address may move the needles.
      if (const auto length = socket_->Receive(buffer, from, kReceiveWait); length && from.ip == xplane_.ip) {
        {
          const std::scoped_lock lock(mutex_);
          feed_.Take(std::span(buffer).first(*length), Clock::now());
        }
        Changes().Announce();
      }
      if (!beacons_) continue;
      if (const auto length = beacons_->Receive(buffer, from, std::chrono::milliseconds{0})) {
        if (const auto beacon = ParseXPlaneBeacon(std::span(buffer).first(*length))) {
          finder_.Heard(*beacon, from.ip, Clock::now());
        }
      }
    }
  }

  // Under mutex_: leaves the X-Plane followed so far for change.
  void Follow(const std::optional<XPlaneFinder::Change>& change) {
    if (!change) return;
    SendSubscriptions(xplane_, AllDatarefs(), 0u);
    xplane_ = change->address;
    feed_.StartOver();
    ReportErrorText("engine-sim: " + change->description + "\n");
  }

  void Hint() const {
    ReportErrorText("engine-sim: no answer from X-Plane at " + lan::DottedIPv4(xplane_.ip) + ":" +
                    std::to_string(xplane_.port) + " for " + std::to_string(kXPlaneHintAfter.count()) +
                    " s. Check that X-Plane runs there, that in\n"
                    "X-Plane 12 Settings, Network, \"Accept incoming connections\" is on, that the firewalls let UDP\n"
                    "through, and the address.\n");
  }

  // At frequency, or each at its own rate (SubscriptionRate).
  void SendSubscriptions(const lan::UdpAddress& to, const std::vector<XPlaneDataref>& datarefs,
                         std::optional<std::uint32_t> frequency) {
    for (const XPlaneDataref dataref : datarefs) {
      socket_->Send(to, SubscriptionDatagram(dataref, frequency.value_or(SubscriptionRate(dataref))));
    }
  }

  const std::unique_ptr<lan::UdpSocket> socket_;
  const std::unique_ptr<lan::UdpSocket> beacons_;
  lan::UdpAddress xplane_;
  XPlaneFinder finder_;
  mutable std::mutex mutex_;
  XPlaneFeed feed_;
  std::jthread thread_;  // last: it uses everything above
};

// A port number from the environment variable name, for tests; nothing when
// it is not set or not a port.
std::optional<std::uint16_t> PortFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return std::nullopt;
  unsigned value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, failure] = std::from_chars(text, end, value);
  if (failure != std::errc{} || stop != end || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The socket subscriptions go out from: the fixed local port, or one the
// system picks when that is taken (said on standard error).
std::unique_ptr<lan::UdpSocket> OpenSubscriptionSocket(std::uint32_t ip, std::string& failure) {
  const std::uint16_t port = PortFromEnvironment(kXPlaneLocalPortVariable).value_or(kXPlaneLocalPort);
  std::string why;
  if (auto socket = lan::UdpSocket::Open(ip, port, why)) return socket;
  std::unique_ptr<lan::UdpSocket> socket = lan::UdpSocket::Open(ip, 0, failure);
  if (!socket) return nullptr;
  ReportErrorText("engine-sim: UDP port " + std::to_string(port) + " is taken (" + why +
                  "); X-Plane is asked from port " + std::to_string(socket->Port()) +
                  " instead, so the\nsubscriptions of an engine-sim that ended without ending them are not replaced\n");
  return socket;
}

// The socket X-Plane's beacons come in on, or nothing (said on standard
// error) when there is none: engine-sim then asks X-Plane on this PC only.
std::unique_ptr<lan::UdpSocket> OpenBeaconSocket() {
  const std::optional<std::uint16_t> testPort = PortFromEnvironment(kBeaconPortVariable);
  std::string error;
  std::unique_ptr<lan::UdpSocket> socket =
      lan::UdpSocket::OpenShared(testPort ? lan::kLoopbackIp : lan::kAnyIp, testPort.value_or(kBeaconPort), error);
  if (socket && !testPort && socket->JoinGroup(kBeaconGroup, error) == 0) socket.reset();
  if (!socket) {
    ReportErrorText("engine-sim: cannot listen for X-Plane's beacon (" + error + "); asking X-Plane on this PC only\n");
  }
  return socket;
}

// host is looked up by name unless dotted already holds its address.
std::unique_ptr<Source> OpenXPlaneSource(const std::string& host, std::optional<std::uint32_t> dotted,
                                         std::uint16_t port, bool discover, std::string& failure) {
  const std::optional<std::uint32_t> ip = dotted ? dotted : lan::ResolveIPv4(host);
  if (!ip) {
    failure = "--source xplane: cannot find the address of \"" + host + "\"";
    return nullptr;
  }
  // X-Plane named on this PC answers on the loopback: then nothing else can
  // reach the port. One found by its beacon may be anywhere.
  const bool local = !discover && (*ip >> 24) == 127;
  std::unique_ptr<lan::UdpSocket> socket = OpenSubscriptionSocket(local ? lan::kLoopbackIp : lan::kAnyIp, failure);
  if (!socket) return nullptr;
  return std::make_unique<XPlaneSource>(std::move(socket), lan::UdpAddress{*ip, port},
                                        discover ? OpenBeaconSocket() : nullptr);
}

}  // namespace

std::optional<SourceChoice> ParseXPlaneSource(const std::optional<std::string>& argument, std::string& error) {
  std::string host = "127.0.0.1";
  std::uint16_t port = kXPlanePort;
  if (argument) {
    const std::size_t colon = argument->rfind(':');
    host = argument->substr(0, colon);
    if (colon != std::string::npos) {
      const std::string text = argument->substr(colon + 1);
      unsigned value = 0;
      const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || failure != std::errc{} || stop != text.data() + text.size() || value == 0 ||
          value > 65535) {
        error = "--source xplane: \"" + text + "\" is not a port number (1 to 65535)";
        return std::nullopt;
      }
      port = static_cast<std::uint16_t>(value);
    }
    if (host.empty()) {
      error = "--source xplane: \"" + *argument + "\" names no host";
      return std::nullopt;
    }
  }
  // An address is read here, in decimal: the resolver would take leading zeros as octal.
  const std::optional<std::uint32_t> dotted = lan::ParseDottedIpv4(host);
  if (!dotted && lan::LooksLikeIpv4(host)) {
    error = "--source xplane: \"" + host + "\" is not an IPv4 address";
    return std::nullopt;
  }
  // A typed address turns the beacon off.
  const auto make = [host, dotted, port, discover = !argument](std::string& failure) {
    return OpenXPlaneSource(host, dotted, port, discover, failure);
  };
  return SourceChoice{make, true};
}

}  // namespace engine_sim
