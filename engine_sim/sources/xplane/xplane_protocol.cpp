#include "engine_sim/sources/xplane/xplane_protocol.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "data/link_block.h"

namespace engine_sim {

const std::array<const char*, kXPlaneDatarefCount> kXPlaneDatarefNames{
    "sim/cockpit2/engine/indicators/torque_n_mtr[0]",
    "sim/cockpit2/engine/indicators/torque_n_mtr[1]",
    "sim/cockpit2/engine/indicators/prop_speed_rpm[0]",
    "sim/cockpit2/engine/indicators/prop_speed_rpm[1]",
    "sim/cockpit2/engine/indicators/ITT_deg_C[0]",
    "sim/cockpit2/engine/indicators/ITT_deg_C[1]",
    "sim/cockpit2/engine/indicators/N1_percent[0]",
    "sim/cockpit2/engine/indicators/N1_percent[1]",
    "sim/cockpit2/engine/indicators/N2_percent[0]",
    "sim/cockpit2/engine/indicators/N2_percent[1]",
    "sim/aircraft/controls/acf_trq_max_eng",
    "sim/aircraft/controls/acf_RSC_redline_prp",
    "sim/aircraft/engine/acf_ITT_is_C",
};

namespace {

constexpr char kAnswerTag[] = {'R', 'R', 'E', 'F'};

double Finite(double value) { return std::isfinite(value) ? value : 0; }

// part / scale, 0 for a scale that cannot be one.
double Scaled(double part, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return 0;
  return Finite(part / scale);
}

}  // namespace

Subscription SubscriptionDatagram(XPlaneDataref dataref, std::uint32_t frequency) {
  Subscription datagram{};
  std::memcpy(datagram.data(), "RREF", 4);  // and the zero byte after it
  panel::PutU32(datagram.data() + 5, frequency);
  panel::PutU32(datagram.data() + 9, dataref);
  const char* name = kXPlaneDatarefNames[dataref];
  std::memcpy(datagram.data() + 13, name, std::min(std::strlen(name), kDatarefNameSize - 1));
  return datagram;
}

XPlaneValues FreshXPlaneValues() {
  XPlaneValues values{};
  values[kIttIsCelsius] = 1;
  return values;
}

std::optional<XPlaneAnswered> TakeAnswer(std::span<const std::byte> datagram, XPlaneValues& values) {
  if (datagram.size() < kAnswerHeaderSize + kAnswerPairSize ||
      (datagram.size() - kAnswerHeaderSize) % kAnswerPairSize != 0 ||
      std::memcmp(datagram.data(), kAnswerTag, sizeof kAnswerTag) != 0) {
    return std::nullopt;
  }
  XPlaneAnswered answered;
  for (std::size_t at = kAnswerHeaderSize; at < datagram.size(); at += kAnswerPairSize) {
    const std::uint32_t index = panel::GetU32(datagram.data() + at);
    if (index >= kXPlaneDatarefCount) continue;
    values[index] = std::bit_cast<float>(panel::GetU32(datagram.data() + at + 4));
    answered.set(index);
  }
  return answered;
}

panel::EngineReadings ConvertXPlaneValues(const XPlaneValues& values) {
  const double torqueMax = values[kTorqueMax];
  const double redlineRpm = values[kPropRedline] * 60.0 / (2 * std::numbers::pi);
  const bool fahrenheit = values[kIttIsCelsius] == 0;
  const auto rankine = [fahrenheit](double itt) { return Finite(fahrenheit ? itt + 459.67 : (itt + 273.15) * 1.8); };
  panel::EngineReadings r;
  r.Torque1 = Scaled(values[kTorque1], torqueMax);
  r.Torque2 = Scaled(values[kTorque2], torqueMax);
  r.PropRPM1 = Scaled(values[kPropRpm1], redlineRpm);
  r.PropRPM2 = Scaled(values[kPropRpm2], redlineRpm);
  r.ITT1 = rankine(values[kItt1]);
  r.ITT2 = rankine(values[kItt2]);
  r.NH1 = Finite(values[kN1Engine1]);
  r.NL1 = Finite(values[kN2Engine1]);
  r.NH2 = Finite(values[kN1Engine2]);
  r.NL2 = Finite(values[kN2Engine2]);
  return r;
}

bool XPlaneFeed::Gone(Clock::time_point now) const { return !lastAnswer_ || now - *lastAnswer_ >= kXPlaneGoneAfter; }

bool XPlaneFeed::Take(std::span<const std::byte> datagram, Clock::time_point now) {
  XPlaneValues taken = Gone(now) ? FreshXPlaneValues() : values_;
  const std::optional<XPlaneAnswered> answered = TakeAnswer(datagram, taken);
  if (!answered) return false;
  values_ = taken;
  for (std::size_t i = 0; i < kXPlaneDatarefCount; ++i) {
    if (answered->test(i)) answeredAt_[i] = now;
  }
  lastAnswer_ = now;
  quietSince_ = now;
  ++answers_;
  return true;
}

panel::EngineReadings XPlaneFeed::Readings(Clock::time_point now) const {
  return Gone(now) ? panel::EngineReadings{} : ConvertXPlaneValues(values_);
}

std::vector<XPlaneDataref> XPlaneFeed::SubscriptionsDue(Clock::time_point now) {
  if (!quietSince_) quietSince_ = now;
  const auto old = [now](const Moment& at) { return !at || now - *at >= kResubscribeInterval; };
  std::vector<XPlaneDataref> due;
  for (std::size_t i = 0; i < kXPlaneDatarefCount; ++i) {
    if (!sentAt_[i] || (old(sentAt_[i]) && old(answeredAt_[i]))) {
      due.push_back(static_cast<XPlaneDataref>(i));
      sentAt_[i] = now;
    }
  }
  return due;
}

bool XPlaneFeed::HintDue(Clock::time_point now) {
  if (hinted_ || !quietSince_ || now - *quietSince_ < kXPlaneHintAfter) return false;
  hinted_ = true;
  return true;
}

void XPlaneFeed::StartOver() {
  values_ = FreshXPlaneValues();
  lastAnswer_.reset();
  answeredAt_ = {};
  sentAt_ = {};
  quietSince_.reset();
}

}  // namespace engine_sim
