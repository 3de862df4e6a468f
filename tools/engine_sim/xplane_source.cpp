// --source xplane[=HOST[:PORT]]: the values X-Plane sends over its UDP
// dataref interface, taken on a thread of the source's own.
#include <charconv>
#include <mutex>

#include "tools/engine_sim/background_thread.h"
#include "tools/engine_sim/ipv4_text.h"
#include "tools/engine_sim/source.h"
#include "tools/engine_sim/udp_socket.h"
#include "tools/engine_sim/xplane_protocol.h"

namespace engine_sim {

namespace {

using Clock = XPlaneFeed::Clock;

// How long the thread waits for a datagram before it looks at the time again.
constexpr std::chrono::milliseconds kReceiveWait{50};
// Larger than any answer to our subscriptions: a longer datagram is not one.
constexpr std::size_t kLongestDatagram = 2048;

class XPlaneSource : public Source {
 public:
  XPlaneSource(std::unique_ptr<UdpSocket> socket, const UdpAddress& xplane)
      : socket_(std::move(socket)), xplane_(xplane) {
    thread_ = StartBackgroundThread([this](const std::stop_token& stop) { Run(stop); });
  }
  // Ends the subscriptions, so X-Plane stops sending to a closed port.
  ~XPlaneSource() override {
    thread_.request_stop();
    thread_.join();
    SendSubscriptions(0);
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

 private:
  void Run(const std::stop_token& stop) {
    std::array<std::byte, kLongestDatagram> buffer;
    while (!stop.stop_requested()) {
      bool due = false;
      {
        const std::scoped_lock lock(mutex_);
        due = feed_.SubscriptionsDue(Clock::now());
      }
      if (due) SendSubscriptions(kXPlaneRate);
      UdpAddress from;
      const auto length = socket_->Receive(buffer, from, kReceiveWait);
      // Only X-Plane's own address may move the needles.
      if (!length || from != xplane_) continue;
      const std::scoped_lock lock(mutex_);
      feed_.Take(std::span(buffer).first(*length), Clock::now());
    }
  }

  void SendSubscriptions(std::uint32_t frequency) {
    for (std::uint32_t i = 0; i < kXPlaneDatarefCount; ++i) {
      socket_->Send(xplane_, SubscriptionDatagram(static_cast<XPlaneDataref>(i), frequency));
    }
  }

  const std::unique_ptr<UdpSocket> socket_;
  const UdpAddress xplane_;
  mutable std::mutex mutex_;
  XPlaneFeed feed_;
  std::jthread thread_;  // last: it uses everything above
};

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
  const std::optional<std::uint32_t> dotted = ParseDottedIpv4(host);
  if (!dotted && LooksLikeIpv4(host)) {
    error = "--source xplane: \"" + host + "\" is not an IPv4 address";
    return std::nullopt;
  }
  const auto make = [host, port, dotted](std::string& failure) -> std::unique_ptr<Source> {
    const std::optional<std::uint32_t> ip = dotted ? dotted : ResolveIPv4(host);
    if (!ip) {
      failure = "--source xplane: cannot find the address of \"" + host + "\"";
      return nullptr;
    }
    // X-Plane on this PC answers on the loopback: then nothing else can reach the port.
    const bool local = (*ip >> 24) == 127;
    std::unique_ptr<UdpSocket> socket = UdpSocket::Open(local ? kLoopbackIp : kAnyIp, 0, failure);
    if (!socket) return nullptr;
    return std::make_unique<XPlaneSource>(std::move(socket), UdpAddress{*ip, port});
  };
  return SourceChoice{make, true};
}

}  // namespace engine_sim
