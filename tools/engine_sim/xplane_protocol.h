// X-Plane's UDP dataref interface as engine-sim uses it, as pure code over
// caller-owned bytes: the subscription datagrams it sends, the answers it
// takes, and the conversion of X-Plane's values to the panel's raw units.
//
// A subscription ("RREF" request) is 413 bytes: "RREF", a zero byte, the
// frequency (32-bit little-endian, sends per second; 0 ends it), the index
// (32-bit little-endian, ours to choose, echoed back), and the dataref's name
// zero-padded to 400 bytes. X-Plane answers with "RREF" and one more byte
// (',' from X-Plane 11 on, 'O' in 10), then (index, value) pairs of a 32-bit
// little-endian integer and a 32-bit little-endian float.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "data/engine_readings.h"

namespace engine_sim {

inline constexpr std::uint16_t kXPlanePort = 49000;  // where X-Plane listens
inline constexpr std::uint32_t kXPlaneRate = 30;     // sends per second we ask for
inline constexpr std::size_t kSubscriptionSize = 413;
inline constexpr std::size_t kDatarefNameSize = 400;
inline constexpr std::size_t kAnswerHeaderSize = 5;
inline constexpr std::size_t kAnswerPairSize = 8;

// What engine-sim subscribes to; a dataref's index here is its subscription
// index. Units as X-Plane gives them.
enum XPlaneDataref : std::uint32_t {
  kTorque1,       // N m
  kTorque2,
  kPropRpm1,      // rpm
  kPropRpm2,
  kItt1,          // degrees C
  kItt2,
  kN1Engine1,     // percent; on a turboprop the gas generator (NH)
  kN1Engine2,
  kN2Engine1,     // percent; the power turbine (NL)
  kN2Engine2,
  kTorqueMax,     // N m, the scale of torque
  kPropRedline,   // rad/s, the scale of propeller speed
  kXPlaneDatarefCount
};

extern const std::array<const char*, kXPlaneDatarefCount> kXPlaneDatarefNames;

// The latest value of each dataref.
using XPlaneValues = std::array<float, kXPlaneDatarefCount>;

using Subscription = std::array<std::byte, kSubscriptionSize>;

// The subscription of dataref at frequency sends per second (0 ends it).
Subscription SubscriptionDatagram(XPlaneDataref dataref, std::uint32_t frequency);

// Takes the pairs of an answer into values: false, with values untouched,
// for a datagram shorter than one pair, with another header, or whose length
// is not the header and whole pairs. Pairs of an index outside
// XPlaneDataref are skipped. Reads nothing outside datagram.
bool TakeAnswer(std::span<const std::byte> datagram, XPlaneValues& values);

// The panel's raw readings from X-Plane's values: torque / kTorqueMax,
// rpm / (kPropRedline x 60 / 2 pi), ITT in degrees Rankine ((C + 273.15) x
// 1.8), NH = N1 %, NL = N2 %. A scale that is 0, negative or not finite
// gives 0 for what it divides; whatever is not a finite number gives 0.
panel::EngineReadings ConvertXPlaneValues(const XPlaneValues& values);

// While no answer has come for kXPlaneGoneAfter, X-Plane counts as gone:
// every reading is 0, and the subscriptions are sent again every
// kResubscribeInterval (a restarted X-Plane has forgotten them).
inline constexpr std::chrono::seconds kXPlaneGoneAfter{1};
inline constexpr std::chrono::seconds kResubscribeInterval{1};

// What engine-sim knows of X-Plane, as pure code of the time it is given.
// Not thread-safe: the caller guards it.
class XPlaneFeed {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes an answer that came from X-Plane's address at now; false, with
  // nothing changed, when TakeAnswer refuses it. The first answer after a
  // gap starts from zeros, so no value of an earlier run is shown again.
  bool Take(std::span<const std::byte> datagram, Clock::time_point now);
  // The readings at now: ConvertXPlaneValues of the latest values, or all 0
  // while X-Plane is gone (and before its first answer).
  panel::EngineReadings Readings(Clock::time_point now) const;
  // True when the subscriptions are to be sent at now: at the first call,
  // and while X-Plane is gone once every kResubscribeInterval. Counts a true
  // answer as sent.
  bool SubscriptionsDue(Clock::time_point now);
  // Answers taken since start.
  std::uint64_t Answers() const { return answers_; }

 private:
  bool Gone(Clock::time_point now) const;

  XPlaneValues values_{};
  std::optional<Clock::time_point> lastAnswer_;
  std::optional<Clock::time_point> lastSubscription_;
  std::uint64_t answers_ = 0;
};

}  // namespace engine_sim
