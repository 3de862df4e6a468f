#include "engine_sim/sources/xplane/xplane_protocol.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "data/link_block.h"

namespace engine_sim {

namespace {

constexpr const char* kFixedNames[kIcaoFirst]{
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
    "sim/aircraft/controls/acf_RSC_mingreen_prp",
    "sim/aircraft/controls/acf_RSC_maxgreen_prp",
    "sim/aircraft/limits/green_lo_TRQ",
    "sim/aircraft/limits/green_hi_TRQ",
    "sim/aircraft/limits/yellow_lo_TRQ",
    "sim/aircraft/limits/yellow_hi_TRQ",
    "sim/aircraft/limits/red_lo_TRQ",
    "sim/aircraft/limits/red_hi_TRQ",
    "sim/aircraft/limits/green_lo_ITT",
    "sim/aircraft/limits/green_hi_ITT",
    "sim/aircraft/limits/yellow_lo_ITT",
    "sim/aircraft/limits/yellow_hi_ITT",
    "sim/aircraft/limits/red_lo_ITT",
    "sim/aircraft/limits/red_hi_ITT",
    "sim/aircraft/limits/green_lo_N1",
    "sim/aircraft/limits/green_hi_N1",
    "sim/aircraft/limits/yellow_lo_N1",
    "sim/aircraft/limits/yellow_hi_N1",
    "sim/aircraft/limits/red_lo_N1",
    "sim/aircraft/limits/red_hi_N1",
    "sim/aircraft/limits/green_lo_N2",
    "sim/aircraft/limits/green_hi_N2",
    "sim/aircraft/limits/yellow_lo_N2",
    "sim/aircraft/limits/yellow_hi_N2",
    "sim/aircraft/limits/red_lo_N2",
    "sim/aircraft/limits/red_hi_N2",
};

// name[0] to name[count - 1] from first on.
void ElementNames(std::array<std::string, kXPlaneDatarefCount>& names, std::uint32_t first, std::uint32_t count,
                  const std::string& name) {
  for (std::uint32_t i = 0; i < count; ++i) names[first + i] = name + "[" + std::to_string(i) + "]";
}

// The text of count bytes sent as floats from first on.
std::string TextOf(const XPlaneValues& values, std::uint32_t first, std::uint32_t count) {
  std::string text;
  for (std::uint32_t i = first; i < first + count; ++i) {
    const float code = values[i];
    if (!(code >= 1 && code <= 255) || code != std::floor(code)) break;
    text += static_cast<char>(static_cast<unsigned char>(code));
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

constexpr char kAnswerTag[] = {'R', 'R', 'E', 'F'};

double Finite(double value) { return std::isfinite(value) ? value : 0; }

// part / scale, 0 for a scale that cannot be one.
double Scaled(double part, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return 0;
  return Finite(part / scale);
}

constexpr double kFootPoundsPerNewtonMetre = 0.7375621493;

std::optional<panel::ValueRange> RangeOf(double lo, double hi, double scale) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return std::nullopt;
  return panel::ValueRange{lo * scale, hi * scale};
}

// One dial's green, caution and red from X-Plane's ranges of a quantity,
// each end times scale (then plus offset).
panel::DialLimits DialOf(const XPlaneValues& v, XPlaneLimitQuantity quantity, double scale, double offset = 0) {
  const auto end = [&](XPlaneLimitEnd e) { return v[LimitDataref(quantity, e)] * scale + offset; };
  // X-Plane's 0 is no limit: both ends 0 make no range.
  const auto range = [&](XPlaneLimitEnd lo, XPlaneLimitEnd hi) -> std::optional<panel::ValueRange> {
    if (v[LimitDataref(quantity, lo)] == 0 && v[LimitDataref(quantity, hi)] == 0) return std::nullopt;
    return RangeOf(end(lo), end(hi), 1);
  };
  panel::DialLimits dial;
  dial.green = range(kGreenLo, kGreenHi);
  dial.caution = range(kYellowLo, kYellowHi);
  if (const auto red = range(kRedLo, kRedHi)) {
    const double top = std::max(dial.green ? dial.green->to : 0, dial.caution ? dial.caution->to : 0);
    if (red->from >= top && (dial.green || dial.caution)) {
      dial.red = red->from;
    } else if (dial.green && red->to <= dial.green->from) {
      dial.redLow = red->to;
    }
  }
  return dial;
}

}  // namespace

const std::array<std::string, kXPlaneDatarefCount> kXPlaneDatarefNames = [] {
  std::array<std::string, kXPlaneDatarefCount> names;
  std::copy(std::begin(kFixedNames), std::end(kFixedNames), names.begin());
  ElementNames(names, kIcaoFirst, kIcaoBytes, "sim/aircraft/view/acf_ICAO");
  ElementNames(names, kDescriptionFirst, kDescriptionBytes, "sim/aircraft/view/acf_descrip");
  return names;
}();

panel::AircraftIdentity ConvertXPlaneAircraft(const XPlaneValues& values) {
  return {TextOf(values, kDescriptionFirst, kDescriptionBytes), TextOf(values, kIcaoFirst, kIcaoBytes), ""};
}

std::uint32_t SubscriptionRate(XPlaneDataref dataref) {
  return dataref >= kPropMinGreen ? kXPlaneLimitRate : kXPlaneRate;
}

std::optional<panel::AircraftLimits> ConvertXPlaneLimits(const XPlaneValues& values) {
  panel::AircraftLimits limits;
  const double torqueMaxFtLb = values[kTorqueMax] * kFootPoundsPerNewtonMetre;
  if (std::isfinite(torqueMaxFtLb) && torqueMaxFtLb > 0) {
    limits.Of(panel::DialRow::Torque) = DialOf(values, kLimitTorque, 100 / torqueMaxFtLb);
  }
  const double redline = values[kPropRedline];
  if (std::isfinite(redline) && redline > 0) {
    panel::DialLimits& prop = limits.Of(panel::DialRow::Propeller);
    if (values[kPropMinGreen] > 0) prop.green = RangeOf(values[kPropMinGreen], values[kPropMaxGreen], 100 / redline);
    prop.red = 100;
  }
  const bool fahrenheit = values[kIttIsCelsius] == 0;
  limits.Of(panel::DialRow::Itt) = fahrenheit ? DialOf(values, kLimitItt, 1 / 1.8, -32 / 1.8) : DialOf(values, kLimitItt, 1);
  limits.Of(panel::DialRow::NhNl) = DialOf(values, kLimitN1, 1);
  // The propeller's red radial alone is only the dial's scale, not a limit the aircraft gave.
  const bool any = limits.Of(panel::DialRow::Torque).Known() || limits.Of(panel::DialRow::Propeller).green ||
                   limits.Of(panel::DialRow::Itt).Known() || limits.Of(panel::DialRow::NhNl).Known();
  if (!any) return std::nullopt;
  return limits;
}

Subscription SubscriptionDatagram(XPlaneDataref dataref, std::uint32_t frequency) {
  Subscription datagram{};
  std::memcpy(datagram.data(), "RREF", 4);  // and the zero byte after it
  panel::PutU32(datagram.data() + 5, frequency);
  panel::PutU32(datagram.data() + 9, dataref);
  const std::string& name = kXPlaneDatarefNames[dataref];
  std::memcpy(datagram.data() + 13, name.data(), std::min(name.size(), kDatarefNameSize - 1));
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

panel::AircraftIdentity XPlaneFeed::Aircraft(Clock::time_point now) const {
  return Gone(now) ? panel::AircraftIdentity{} : ConvertXPlaneAircraft(values_);
}

std::optional<panel::AircraftLimits> XPlaneFeed::Limits(Clock::time_point now) const {
  return Gone(now) ? std::nullopt : ConvertXPlaneLimits(values_);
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
