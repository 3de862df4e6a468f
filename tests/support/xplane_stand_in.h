// A stand-in for X-Plane's UDP dataref interface, for tests and the
// benchmark: it takes subscriptions ("RREF" requests) on a loopback port and
// sends each subscriber its datarefs' values at the subscribed frequency,
// several datagrams per period when a subscriber has many datarefs. Like
// X-Plane it keys a subscription by the sender's address, port and index (a
// second one of the same key replaces the first), and it may answer from a
// send port of its own. It can stop (closing its ports and forgetting every
// subscription, as a quitting X-Plane does) and start again on the same port.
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

  struct Options {
    std::uint16_t port = 0;         // where it receives (0: the system picks)
    bool answerFromSendPort = false;  // from a port of its own the system picks, as X-Plane does
    std::string dropFirstOf;        // a dataref whose first subscription is lost on the way
  };
  XPlaneStandIn(const std::map<std::string, float>& values, const Options& options);
  ~XPlaneStandIn();
  XPlaneStandIn(const XPlaneStandIn&) = delete;
  XPlaneStandIn& operator=(const XPlaneStandIn&) = delete;

  // Where it receives, and where it answers from (the same port unless
  // answerFromSendPort; 0 while stopped).
  std::uint16_t Port() const;
  std::uint16_t SendPort() const;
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
  // Subscriptions held now per sender's address and port (host byte order).
  std::map<std::pair<std::uint32_t, std::uint16_t>, std::size_t> SubscriptionsBySender() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace panel::test
