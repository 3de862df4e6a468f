// A stand-in for X-Plane's UDP dataref interface, for tests and the
// benchmark: it takes subscriptions ("RREF" requests) on a loopback port and
// sends each subscriber its datarefs' values at the subscribed frequency,
// several datagrams per period when a subscriber has many datarefs. It can
// stop (closing the port and forgetting every subscription, as a quitting
// X-Plane does) and start again on the same port.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panel::test {

class XPlaneStandIn {
 public:
  using Clock = std::chrono::steady_clock;
  // Answers on 127.0.0.1 at port (0: a port the system picks) with values,
  // by dataref name; a dataref not in values is 0. Throws
  // std::runtime_error when the port cannot be opened.
  explicit XPlaneStandIn(const std::map<std::string, float>& values, std::uint16_t port = 0);
  ~XPlaneStandIn();
  XPlaneStandIn(const XPlaneStandIn&) = delete;
  XPlaneStandIn& operator=(const XPlaneStandIn&) = delete;

  std::uint16_t Port() const;
  void Stop();
  // Throws std::runtime_error when the port cannot be opened again.
  void Start();
  // Changes one value; the next period sends it.
  void Set(const std::string& name, float value);
  // When the first period carrying the value of the latest Set had been
  // sent (its datagrams all out), or nothing while it has not.
  std::optional<Clock::time_point> SetSentAt() const;
  // Subscriptions held now (frequency above 0), over every subscriber.
  std::size_t Subscriptions() const;
  // The ports its subscribers sent from (all on 127.0.0.1).
  std::vector<std::uint16_t> SubscriberPorts() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace panel::test
