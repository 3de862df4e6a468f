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
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/aircraft_profiles.h"
#include "render/dial_limits.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

inline constexpr std::uint16_t kXPlanePort = 49000;  // where X-Plane listens
// Where engine-sim sends from: X-Plane keys a subscription by its sender's
// address, port and index, so a restarted engine-sim (after a crash, say)
// replaces its old subscriptions instead of adding a second set. Below both
// Linux's and Windows' ranges of system-picked ports, clear of X-Plane's own.
inline constexpr std::uint16_t kXPlaneLocalPort = 28770;
// For tests: the environment variable that gives another local port.
inline constexpr char kXPlaneLocalPortVariable[] = "ENGINE_SIM_XPLANE_PORT";
// Sends per second we ask for: X-Plane sends at most once a frame, so a
// slower X-Plane costs nothing more, and a 60 Hz panel gets a value a frame.
inline constexpr std::uint32_t kXPlaneRate = 60;
// The aircraft's limits change only with the aircraft: twice a second, so
// that each is answered well within kResubscribeInterval.
inline constexpr std::uint32_t kXPlaneLimitRate = 2;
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
  kItt1,          // degrees C or F, as kIttIsCelsius says
  kItt2,
  kN1Engine1,     // percent; on a turboprop the gas generator (NH)
  kN1Engine2,
  kN2Engine1,     // percent; the power turbine (NL)
  kN2Engine2,
  kTorqueMax,     // N m, the scale of torque
  kPropRedline,   // rad/s, the scale of propeller speed
  kIttIsCelsius,  // the aircraft's flag: 0 when its ITT is in degrees F
  kPropMinGreen,  // rad/s, the propeller's green range
  kPropMaxGreen,
  // The aircraft's limits, sim/aircraft/limits/: for TRQ (ft-lb), ITT (as
  // kItt1), N1 and N2 (percent) in turn, each green, yellow and red range's
  // low and high end; 0 where the aircraft gives none.
  kLimitsFirst,
  // The aircraft's ICAO type designator and its description, a byte each
  // (sim/aircraft/view/acf_ICAO[i] and acf_descrip[i]: X-Plane sends each
  // byte of a byte array as a float of its code): the first kIcaoBytes of 40
  // (a designator has at most 4 letters) and kDescriptionBytes of 260.
  kIcaoFirst = kLimitsFirst + 24,
  kDescriptionFirst = kIcaoFirst + 8,
  kXPlaneDatarefCount = kDescriptionFirst + 64
};
inline constexpr std::uint32_t kIcaoBytes = kDescriptionFirst - kIcaoFirst;
inline constexpr std::uint32_t kDescriptionBytes = kXPlaneDatarefCount - kDescriptionFirst;

// The quantities and ends of the limits, in their order from kLimitsFirst.
enum XPlaneLimitQuantity : std::uint32_t { kLimitTorque, kLimitItt, kLimitN1, kLimitN2 };
enum XPlaneLimitEnd : std::uint32_t { kGreenLo, kGreenHi, kYellowLo, kYellowHi, kRedLo, kRedHi };
constexpr XPlaneDataref LimitDataref(XPlaneLimitQuantity quantity, XPlaneLimitEnd end) {
  return static_cast<XPlaneDataref>(kLimitsFirst + quantity * 6 + end);
}

// kXPlaneRate for the readings and their scales, kXPlaneLimitRate for the
// limits and the aircraft's identity.
std::uint32_t SubscriptionRate(XPlaneDataref dataref);

extern const std::array<std::string, kXPlaneDatarefCount> kXPlaneDatarefNames;

// The latest value of each dataref.
using XPlaneValues = std::array<float, kXPlaneDatarefCount>;
// Which datarefs an answer carried, by index.
using XPlaneAnswered = std::bitset<kXPlaneDatarefCount>;

// The values before X-Plane's first answer: all 0, ITT in degrees C until
// the aircraft says otherwise.
XPlaneValues FreshXPlaneValues();

using Subscription = std::array<std::byte, kSubscriptionSize>;

// The subscription of dataref at frequency sends per second (0 ends it).
Subscription SubscriptionDatagram(XPlaneDataref dataref, std::uint32_t frequency);

// Takes the pairs of an answer into values: the datarefs it carried, or
// nothing, with values untouched, for a datagram shorter than one pair, with
// another header, or whose length is not the header and whole pairs. Pairs
// of an index outside XPlaneDataref are skipped. Reads nothing outside
// datagram.
std::optional<XPlaneAnswered> TakeAnswer(std::span<const std::byte> datagram, XPlaneValues& values);

// The panel's raw readings from X-Plane's values: torque / kTorqueMax,
// rpm / (kPropRedline x 60 / 2 pi), ITT in degrees Rankine ((C + 273.15) x
// 1.8, or F + 459.67 when kIttIsCelsius is 0: X-Plane's ITT dataref is in
// whatever unit the aircraft uses), NH = N1 %, NL = N2 %. A scale that is 0,
// negative or not finite gives 0 for what it divides; whatever is not a
// finite number gives 0.
panel::EngineReadings ConvertXPlaneValues(const XPlaneValues& values);

// The aircraft's limits in what the dials show: torque in percent of
// kTorqueMax, the propeller's green range in percent of kPropRedline with
// its red radial at 100, ITT in degrees C (from F when kIttIsCelsius is 0,
// as the ITT itself), NH from N1. A range is taken when its ends are finite
// and low < high; the red range gives the red radial at its low end when it
// lies above the green and yellow ranges, or the low red at its high end
// when it lies below the green range. N2's limits have no dial. Nothing when
// the aircraft gives none.
std::optional<panel::AircraftLimits> ConvertXPlaneLimits(const XPlaneValues& values);

// The aircraft as X-Plane names it: title from the description, icao from
// the designator, each the text of its bytes up to the first that is not a
// character (0, negative, above 255, not a whole number), blanks at its end
// dropped; no name (X-Plane gives no name to match by).
panel::AircraftIdentity ConvertXPlaneAircraft(const XPlaneValues& values);

// While no answer has come for kXPlaneGoneAfter, X-Plane counts as gone:
// every reading is 0, and the subscriptions are sent again every
// kResubscribeInterval (a restarted X-Plane has forgotten them). While it
// answers, the subscription of a dataref that has had no answer for
// kResubscribeInterval is sent again on its own (its datagram may have been
// lost on the way).
inline constexpr std::chrono::seconds kXPlaneGoneAfter{1};
inline constexpr std::chrono::seconds kResubscribeInterval{1};
// After this long without an answer the user is told what to check, once.
inline constexpr std::chrono::seconds kXPlaneHintAfter{5};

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
  // ConvertXPlaneLimits of the latest values; nothing while X-Plane is gone.
  std::optional<panel::AircraftLimits> Limits(Clock::time_point now) const;
  // ConvertXPlaneAircraft of the latest values; empty while X-Plane is gone.
  panel::AircraftIdentity Aircraft(Clock::time_point now) const;
  // The datarefs whose subscriptions are to be sent at now: every one at
  // the first call (and the first after StartOver), then each one once every
  // kResubscribeInterval while it has had no answer for that long (all of
  // them while X-Plane is gone). Counts them as sent.
  std::vector<XPlaneDataref> SubscriptionsDue(Clock::time_point now);
  // True once per feed: when kXPlaneHintAfter has passed without an answer
  // since the first SubscriptionsDue or the last answer.
  bool HintDue(Clock::time_point now);
  // True while no answer has come for kXPlaneGoneAfter (and before the first).
  bool Gone(Clock::time_point now) const;
  // For another X-Plane: forgets its values, answers and subscriptions, so
  // that every subscription is due again. Keeps Answers() and the hint's state.
  void StartOver();
  // Answers taken since start.
  std::uint64_t Answers() const { return answers_; }

 private:
  using Moment = std::optional<Clock::time_point>;

  XPlaneValues values_ = FreshXPlaneValues();
  Moment lastAnswer_;
  std::array<Moment, kXPlaneDatarefCount> answeredAt_;
  std::array<Moment, kXPlaneDatarefCount> sentAt_;
  Moment quietSince_;  // the first SubscriptionsDue, then each answer
  bool hinted_ = false;
  std::uint64_t answers_ = 0;
};

}  // namespace engine_sim
