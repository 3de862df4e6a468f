// X-Plane's UDP dataref interface as pure code: subscriptions, answers (good
// and malformed, read from exactly their own bytes), the conversions to the
// panel's raw units, and when X-Plane counts as gone.
#include "engine_sim/sources/xplane/xplane_protocol.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "data/link_block.h"
#include "engine_sim/options.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<std::byte> Answer(const char* header, const std::vector<std::pair<std::uint32_t, float>>& pairs) {
  std::vector<std::byte> bytes(5);
  std::memcpy(bytes.data(), header, 5);
  for (const auto& [index, value] : pairs) {
    bytes.resize(bytes.size() + 8);
    panel::PutU32(bytes.data() + bytes.size() - 8, index);
    panel::PutU32(bytes.data() + bytes.size() - 4, std::bit_cast<std::uint32_t>(value));
  }
  return bytes;
}

TEST(XPlaneSubscription, LayoutOfTheRequest) {
  const Subscription datagram = SubscriptionDatagram(kPropRpm2, 30);
  ASSERT_EQ(datagram.size(), 413u);
  EXPECT_EQ(std::memcmp(datagram.data(), "RREF\0", 5), 0);
  EXPECT_EQ(panel::GetU32(datagram.data() + 5), 30u) << "frequency";
  EXPECT_EQ(panel::GetU32(datagram.data() + 9), static_cast<std::uint32_t>(kPropRpm2)) << "index";
  const std::string name = "sim/cockpit2/engine/indicators/prop_speed_rpm[1]";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(datagram.data() + 13)), name);
  for (std::size_t i = 13 + name.size(); i < datagram.size(); ++i) {
    ASSERT_EQ(datagram[i], std::byte{0}) << "padding at byte " << i;
  }
  EXPECT_EQ(panel::GetU32(SubscriptionDatagram(kTorqueMax, 0).data() + 5), 0u) << "frequency 0 ends it";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(SubscriptionDatagram(kIttIsCelsius, 60).data() + 13)),
            "sim/aircraft/engine/acf_ITT_is_C");
}

TEST(XPlaneAnswer, PairsOfEitherHeaderAreTakenUnknownIndicesSkipped) {
  for (const char* header : {"RREF,", "RREFO"}) {
    XPlaneValues values{};
    values[kItt2] = 5;
    EXPECT_TRUE(TakeAnswer(Answer(header, {{kTorque1, 1500}, {99, 7}, {kN2Engine2, 88.5f}}), values)) << header;
    EXPECT_EQ(values[kTorque1], 1500) << header;
    EXPECT_EQ(values[kN2Engine2], 88.5f) << header;
    EXPECT_EQ(values[kItt2], 5) << header << ": a dataref not in this datagram keeps its value";
  }
}

TEST(XPlaneAnswer, MalformedDatagramsChangeNothingAndNothingOutsideIsRead) {
  const std::vector<std::byte> good = Answer("RREF,", {{kTorque1, 1500}, {kTorque2, 1600}});
  std::vector<std::byte> otherTag = good;
  otherTag[0] = std::byte{'D'};
  const struct {
    const char* what;
    std::vector<std::byte> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", Answer("RREF,", {})},
      {"half a pair", std::vector<std::byte>(good.begin(), good.begin() + 9)},
      {"a pair and 3 bytes", std::vector<std::byte>(good.begin(), good.end() - 5)},
      {"another header", otherTag},
      {"a DATA datagram", Answer("DATA*", {{kTorque1, 1500}})},
  };
  for (const auto& c : cases) {
    // Guard bytes after the datagram would make a whole pair for index 0.
    std::vector<std::byte> area = c.bytes;
    const std::vector<std::byte> guard = Answer("RREF,", {{kTorque1, 9999}, {kTorque1, 9999}});
    area.insert(area.end(), guard.begin() + 5, guard.end());
    XPlaneValues values{};
    values[kTorque1] = 42;
    EXPECT_FALSE(TakeAnswer(std::span(area).first(c.bytes.size()), values)) << c.what;
    EXPECT_EQ(values[kTorque1], 42) << c.what;
  }
  // A good datagram with the same guard bytes after it: only its own pairs count.
  std::vector<std::byte> area = good;
  const std::vector<std::byte> guard = Answer("RREF,", {{kTorque1, 9999}});
  area.insert(area.end(), guard.begin() + 5, guard.end());
  XPlaneValues values{};
  EXPECT_TRUE(TakeAnswer(std::span(area).first(good.size()), values));
  EXPECT_EQ(values[kTorque1], 1500);
}

TEST(XPlaneConversion, ToThePanelsRawUnits) {
  // 2000 rpm is the redline of 2000 x 2 pi / 60 rad/s.
  const float redline = static_cast<float>(2000 * 2 * std::numbers::pi / 60);
  const double redlineRpm = double{redline} * 60 / (2 * std::numbers::pi);
  const struct {
    const char* what;
    float torque, torqueMax, rpm, propRedline, ittC, n1, n2;
    double Torque, PropRPM, ITT, NH, NL;
  } cases[] = {
      {"cruise", 2125, 2500, 1800, redline, 700, 95.5f, 96.25f, 0.85, 1800 / redlineRpm, (700 + 273.15) * 1.8, 95.5,
       96.25},
      {"engine off, cold", 0, 2500, 0, redline, -20, 0, 0, 0, 0, (-20 + 273.15) * 1.8, 0, 0},
      {"zero scales", 1000, 0, 1000, 0, 0, 10, 20, 0, 0, 273.15 * 1.8, 10, 20},
      {"negative scales", 1000, -5, 1000, -1, 0, 10, 20, 0, 0, 273.15 * 1.8, 10, 20},
      {"scales not finite", 1000, kNaN, 1000, kInf, 0, 10, 20, 0, 0, 273.15 * 1.8, 10, 20},
      {"values not finite", kNaN, 2500, kInf, redline, kNaN, -kInf, kNaN, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    XPlaneValues values = FreshXPlaneValues();  // ITT in degrees C
    for (auto [dataref, value] : {std::pair{kTorque1, c.torque}, {kTorque2, c.torque}, {kTorqueMax, c.torqueMax},
                                  {kPropRpm1, c.rpm}, {kPropRpm2, c.rpm}, {kPropRedline, c.propRedline},
                                  {kItt1, c.ittC}, {kItt2, c.ittC}, {kN1Engine1, c.n1}, {kN1Engine2, c.n1},
                                  {kN2Engine1, c.n2}, {kN2Engine2, c.n2}}) {
      values[dataref] = value;
    }
    const panel::EngineReadings r = ConvertXPlaneValues(values);
    EXPECT_DOUBLE_EQ(r.Torque1, c.Torque) << c.what;
    EXPECT_DOUBLE_EQ(r.Torque2, c.Torque) << c.what;
    EXPECT_DOUBLE_EQ(r.PropRPM1, c.PropRPM) << c.what;
    EXPECT_DOUBLE_EQ(r.PropRPM2, c.PropRPM) << c.what;
    EXPECT_DOUBLE_EQ(r.ITT1, c.ITT) << c.what;
    EXPECT_DOUBLE_EQ(r.ITT2, c.ITT) << c.what;
    EXPECT_EQ(r.NH1, c.NH) << c.what;
    EXPECT_EQ(r.NH2, c.NH) << c.what;
    EXPECT_EQ(r.NL1, c.NL) << c.what;
    EXPECT_EQ(r.NL2, c.NL) << c.what;
  }
}

TEST(XPlaneConversion, EachEngineFromItsOwnDatarefs) {
  XPlaneValues values{};
  values[kTorqueMax] = 1000;
  values[kPropRedline] = static_cast<float>(2 * std::numbers::pi);  // 60 rpm
  values[kTorque1] = 100;
  values[kTorque2] = 200;
  values[kPropRpm1] = 30;
  values[kPropRpm2] = 45;
  values[kN1Engine1] = 1;
  values[kN2Engine1] = 2;
  values[kN1Engine2] = 3;
  values[kN2Engine2] = 4;
  const panel::EngineReadings r = ConvertXPlaneValues(values);
  EXPECT_DOUBLE_EQ(r.Torque1, 0.1);
  EXPECT_DOUBLE_EQ(r.Torque2, 0.2);
  EXPECT_NEAR(r.PropRPM1, 0.5, 1e-6);
  EXPECT_NEAR(r.PropRPM2, 0.75, 1e-6);
  EXPECT_EQ(r.NH1, 1);
  EXPECT_EQ(r.NL1, 2);
  EXPECT_EQ(r.NH2, 3);
  EXPECT_EQ(r.NL2, 4);
}

// X-Plane's values of an aircraft whose torque scale is 1,000 ft-lb and
// propeller redline 2,000 rpm.
XPlaneValues LimitValues() {
  XPlaneValues v = FreshXPlaneValues();
  v[kTorqueMax] = static_cast<float>(1000 / 0.7375621493);
  v[kPropRedline] = static_cast<float>(2000 * 2 * 3.14159265358979 / 60);
  return v;
}

void SetRange(XPlaneValues& v, XPlaneLimitQuantity q, XPlaneLimitEnd lo, float from, float to) {
  v[LimitDataref(q, lo)] = from;
  v[LimitDataref(q, static_cast<XPlaneLimitEnd>(lo + 1))] = to;
}

TEST(XPlaneLimits, InWhatEachDialShows) {
  XPlaneValues v = LimitValues();
  EXPECT_FALSE(ConvertXPlaneLimits(v)) << "the scales alone are no limits";
  SetRange(v, kLimitTorque, kGreenLo, 0, 1000);
  SetRange(v, kLimitTorque, kYellowLo, 1000, 1050);
  SetRange(v, kLimitTorque, kRedLo, 1050, 1200);
  v[kPropMinGreen] = static_cast<float>(1800 * 2 * 3.14159265358979 / 60);
  v[kPropMaxGreen] = static_cast<float>(2000 * 2 * 3.14159265358979 / 60);
  SetRange(v, kLimitItt, kGreenLo, 400, 750);
  SetRange(v, kLimitItt, kRedLo, 800, 1200);
  SetRange(v, kLimitN1, kGreenLo, 52, 101.5f);
  SetRange(v, kLimitN1, kRedLo, 0, 40);  // below the green: a low red
  SetRange(v, kLimitN2, kRedLo, 105, 120);  // no dial shows N2
  const std::optional<panel::AircraftLimits> limits = ConvertXPlaneLimits(v);
  ASSERT_TRUE(limits);
  const panel::DialLimits& torque = limits->Of(panel::DialRow::Torque);
  ASSERT_TRUE(torque.green && torque.caution && torque.red);
  EXPECT_NEAR(torque.green->to, 100, 1e-3);
  EXPECT_NEAR(torque.caution->to, 105, 1e-3);
  EXPECT_NEAR(*torque.red, 105, 1e-3);
  const panel::DialLimits& prop = limits->Of(panel::DialRow::Propeller);
  ASSERT_TRUE(prop.green);
  EXPECT_NEAR(prop.green->from, 90, 1e-3);
  EXPECT_NEAR(prop.green->to, 100, 1e-3);
  EXPECT_EQ(prop.red, 100);
  const panel::DialLimits& itt = limits->Of(panel::DialRow::Itt);
  EXPECT_EQ(itt.green, (panel::ValueRange{400, 750}));
  EXPECT_FALSE(itt.caution);
  EXPECT_EQ(itt.red, 800);
  const panel::DialLimits& nh = limits->Of(panel::DialRow::NhNl);
  EXPECT_NEAR(nh.green->to, 101.5, 1e-5);
  EXPECT_FALSE(nh.red);
  EXPECT_EQ(nh.redLow, 40);
  EXPECT_EQ(limits->ittUnit, panel::IttUnit::Celsius);
}

TEST(XPlaneLimits, IttInTheAircraftsUnitAndBadRangesLeftOut) {
  XPlaneValues v = LimitValues();
  v[kIttIsCelsius] = 0;
  SetRange(v, kLimitItt, kGreenLo, 752, 1382);  // degrees F
  SetRange(v, kLimitItt, kRedLo, 1472, 2192);
  SetRange(v, kLimitTorque, kGreenLo, 900, 100);  // backwards
  v[kTorqueMax] = 0;                               // and no scale anyway
  const std::optional<panel::AircraftLimits> limits = ConvertXPlaneLimits(v);
  ASSERT_TRUE(limits);
  const panel::DialLimits& itt = limits->Of(panel::DialRow::Itt);
  ASSERT_TRUE(itt.green && itt.red);
  EXPECT_NEAR(itt.green->from, 400, 1e-3);
  EXPECT_NEAR(itt.green->to, 750, 1e-3);
  EXPECT_NEAR(*itt.red, 800, 1e-3);
  EXPECT_FALSE(limits->Of(panel::DialRow::Torque).Known());
}

TEST(XPlaneLimits, SubscribedAtTheirOwnRateAndGoneWithXPlane) {
  EXPECT_EQ(SubscriptionRate(kTorque1), kXPlaneRate);
  EXPECT_EQ(SubscriptionRate(kIttIsCelsius), kXPlaneRate);
  EXPECT_EQ(SubscriptionRate(kPropMinGreen), kXPlaneLimitRate);
  EXPECT_EQ(SubscriptionRate(LimitDataref(kLimitN2, kRedHi)), kXPlaneLimitRate);
  EXPECT_EQ(std::string(kXPlaneDatarefNames[LimitDataref(kLimitItt, kRedLo)]), "sim/aircraft/limits/red_lo_ITT");
  EXPECT_EQ(LimitDataref(kLimitN2, kRedHi) + 1u, std::uint32_t{kIcaoFirst});
  EXPECT_EQ(kXPlaneDatarefNames[kIcaoFirst + 3], "sim/aircraft/view/acf_ICAO[3]");
  EXPECT_EQ(kXPlaneDatarefNames[kXPlaneDatarefCount - 1], "sim/aircraft/view/acf_descrip[63]");

  const XPlaneFeed::Clock::time_point t{};
  XPlaneFeed feed;
  EXPECT_FALSE(feed.Limits(t)) << "before any answer";
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{LimitDataref(kLimitItt, kGreenLo), 400}, {LimitDataref(kLimitItt, kGreenHi), 750}}), t));
  ASSERT_TRUE(feed.Limits(t + 999ms));
  EXPECT_EQ(feed.Limits(t + 999ms)->Of(panel::DialRow::Itt).green, (panel::ValueRange{400, 750}));
  EXPECT_FALSE(feed.Limits(t + 1s)) << "X-Plane gone";
}

TEST(XPlaneFeed, GoneAfterASecondWithoutAnswersResubscribingOncePerSecond) {
  const XPlaneFeed::Clock::time_point start{};
  const std::size_t all = kXPlaneDatarefCount;
  XPlaneFeed feed;
  EXPECT_EQ(feed.SubscriptionsDue(start).size(), all) << "at the first call";
  EXPECT_EQ(feed.SubscriptionsDue(start + 999ms).size(), 0u);
  EXPECT_EQ(feed.Readings(start).NH1, 0) << "before any answer";
  EXPECT_EQ(feed.SubscriptionsDue(start + 1s).size(), all) << "no answer within a second";

  const auto t = start + 1500ms;
  std::vector<std::pair<std::uint32_t, float>> everything;
  for (std::uint32_t i = 0; i < kXPlaneDatarefCount; ++i) everything.emplace_back(i, 1.0f);
  everything[kN1Engine1].second = 96.5f;
  ASSERT_TRUE(feed.Take(Answer("RREF,", everything), t));
  EXPECT_EQ(feed.Readings(t + 999ms).NH1, 96.5);
  EXPECT_EQ(feed.SubscriptionsDue(t + 999ms).size(), 0u) << "X-Plane answers";
  EXPECT_FALSE(feed.Take(Answer("RREF,", {}), t + 999ms)) << "a refused datagram keeps nothing alive";
  EXPECT_EQ(feed.Readings(t + 1s).NH1, 0) << "gone a second after the last answer";
  EXPECT_TRUE(feed.Gone(t + 1s));
  EXPECT_EQ(feed.SubscriptionsDue(t + 1s).size(), all);
  EXPECT_EQ(feed.SubscriptionsDue(t + 1999ms).size(), 0u);
  EXPECT_EQ(feed.SubscriptionsDue(t + 2s).size(), all);

  // Back: only the datarefs of the new answer, nothing of the earlier run.
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kN1Engine1, 50}}), t + 2100ms));
  EXPECT_EQ(feed.Readings(t + 2100ms).NH1, 50);
  EXPECT_EQ(feed.Readings(t + 2100ms).NL2, 0) << "NL2 of the earlier run";
  EXPECT_EQ(feed.Answers(), 2u);
}

TEST(XPlaneFeed, ADatarefWithoutAnswerIsSubscribedAgainOnItsOwnOnceASecond) {
  const XPlaneFeed::Clock::time_point start{};
  XPlaneFeed feed;
  ASSERT_EQ(feed.SubscriptionsDue(start).size(), std::size_t{kXPlaneDatarefCount});
  // Every answer carries all but the torque scale, whose subscription was lost.
  std::vector<std::pair<std::uint32_t, float>> pairs;
  for (std::uint32_t i = 0; i < kXPlaneDatarefCount; ++i) {
    if (i != kTorqueMax) pairs.emplace_back(i, 1.0f);
  }
  std::vector<XPlaneDataref> sent;
  for (auto at = start + 10ms; at < start + 3500ms; at += 10ms) {
    ASSERT_TRUE(feed.Take(Answer("RREF,", pairs), at));
    for (const XPlaneDataref d : feed.SubscriptionsDue(at)) sent.push_back(d);
  }
  EXPECT_EQ(sent, (std::vector<XPlaneDataref>{kTorqueMax, kTorqueMax, kTorqueMax}))
      << "once a second, at 1, 2 and 3 s, and nothing else";
  EXPECT_FALSE(feed.Gone(start + 3500ms));
}

TEST(XPlaneFeed, IttInTheUnitTheAircraftSays) {
  // 700 C = 1292 F = 1751.67 R.
  const struct {
    const char* what;
    std::optional<float> flag;  // the aircraft's acf_ITT_is_C, nothing while not answered
    float itt;
    double rankine;
  } cases[] = {
      {"flag 1: degrees C", 1.0f, 700, (700 + 273.15) * 1.8},
      {"flag 0: degrees F", 0.0f, 1292, 1292 + 459.67},
      {"flag not answered yet: degrees C", std::nullopt, 700, (700 + 273.15) * 1.8},
      {"flag 0, ITT below zero F", 0.0f, -40, -40 + 459.67},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::uint32_t, float>> pairs{{kItt1, c.itt}, {kItt2, c.itt}};
    if (c.flag) pairs.emplace_back(kIttIsCelsius, *c.flag);
    XPlaneFeed feed;
    const XPlaneFeed::Clock::time_point t{};
    ASSERT_TRUE(feed.Take(Answer("RREF,", pairs), t)) << c.what;
    EXPECT_DOUBLE_EQ(feed.Readings(t).ITT1, c.rankine) << c.what;
    EXPECT_DOUBLE_EQ(feed.Readings(t).ITT2, c.rankine) << c.what;
  }
  // The flag of an earlier X-Plane is not kept for the next one.
  XPlaneFeed feed;
  const XPlaneFeed::Clock::time_point t{};
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kIttIsCelsius, 0}, {kItt1, 1292}}), t));
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kItt1, 700}}), t + 2s));
  EXPECT_DOUBLE_EQ(feed.Readings(t + 2s).ITT1, (700 + 273.15) * 1.8) << "after a gap";
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kIttIsCelsius, 0}, {kItt1, 1292}}), t + 3s));
  feed.StartOver();
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kItt1, 700}}), t + 3100ms));
  EXPECT_DOUBLE_EQ(feed.Readings(t + 3100ms).ITT1, (700 + 273.15) * 1.8) << "after StartOver";
}

TEST(XPlaneFeed, HintOnceAfterFiveSecondsWithoutAnswer) {
  const XPlaneFeed::Clock::time_point start{};
  XPlaneFeed feed;
  EXPECT_FALSE(feed.HintDue(start)) << "nothing asked yet";
  feed.SubscriptionsDue(start);
  EXPECT_FALSE(feed.HintDue(start + 4999ms));
  EXPECT_TRUE(feed.HintDue(start + 5s));
  EXPECT_FALSE(feed.HintDue(start + 6s)) << "once";
  EXPECT_FALSE(feed.HintDue(start + 60s)) << "once";

  XPlaneFeed answered;
  answered.SubscriptionsDue(start);
  ASSERT_TRUE(answered.Take(Answer("RREF,", {{kN1Engine1, 50}}), start + 4s));
  EXPECT_FALSE(answered.HintDue(start + 8999ms)) << "counted from the last answer";
  EXPECT_TRUE(answered.HintDue(start + 9s));
}

TEST(XPlaneFeed, StartOverSubscribesEverythingAgainAndShowsZeros) {
  const XPlaneFeed::Clock::time_point t{};
  XPlaneFeed feed;
  feed.SubscriptionsDue(t);
  ASSERT_TRUE(feed.Take(Answer("RREF,", {{kN1Engine1, 50}}), t + 10ms));
  feed.StartOver();
  EXPECT_TRUE(feed.Gone(t + 20ms));
  EXPECT_EQ(feed.Readings(t + 20ms).NH1, 0);
  EXPECT_EQ(feed.SubscriptionsDue(t + 20ms).size(), std::size_t{kXPlaneDatarefCount});
  EXPECT_EQ(feed.Answers(), 1u) << "kept";
}

TEST(XPlaneHelp, NamesTheLocalPortTheBeaconAndTheSettingOfXPlane12) {
  const std::string usage = UsageText();
  for (const std::string& told : {std::to_string(kXPlaneLocalPort), std::string("239.255.1.1:49707"),
                                  std::string("\"Accept incoming connections\"")}) {
    EXPECT_NE(usage.find(told), std::string::npos) << told << " missing from --help";
  }
}

// bytes as X-Plane sends a byte array's elements: each code as a float.
void PutText(XPlaneValues& values, std::uint32_t first, const std::vector<float>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) values[first + i] = codes[i];
}

std::vector<float> Codes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(XPlaneAircraft, TheDesignatorAndDescriptionFromTheirBytes) {
  const struct {
    std::vector<float> icao;
    std::vector<float> description;
    panel::AircraftIdentity expected;
  } cases[] = {
      {Codes("B350"), Codes("Beechcraft King Air 350"), {"Beechcraft King Air 350", "B350", ""}},
      {Codes("BE9L  "), Codes("King Air C90B\t "), {"King Air C90B", "BE9L", ""}},
      {{}, {}, {}},
      // The text ends at the first value that is not a character's code.
      {{66, 51, 0, 53}, {75, 65, -1, 65}, {"KA", "B3", ""}},
      {{66, 51.5f, 53}, {75, 256, 65}, {"K", "B", ""}},
      {{66, std::nanf(""), 53}, {75, std::numeric_limits<float>::infinity()}, {"K", "B", ""}},
  };
  for (const auto& c : cases) {
    XPlaneValues values = FreshXPlaneValues();
    PutText(values, kIcaoFirst, c.icao);
    PutText(values, kDescriptionFirst, c.description);
    EXPECT_EQ(ConvertXPlaneAircraft(values), c.expected) << c.expected.title << " / " << c.expected.icao;
  }
  // All the bytes taken, a text as long as them.
  XPlaneValues values = FreshXPlaneValues();
  PutText(values, kDescriptionFirst, Codes(std::string(kDescriptionBytes, 'D')));
  PutText(values, kIcaoFirst, Codes(std::string(kIcaoBytes, 'I')));
  EXPECT_EQ(ConvertXPlaneAircraft(values).title, std::string(kDescriptionBytes, 'D'));
  EXPECT_EQ(ConvertXPlaneAircraft(values).icao, std::string(kIcaoBytes, 'I'));
}

TEST(XPlaneAircraft, FromTheAnswersAndGoneWithXPlane) {
  const XPlaneFeed::Clock::time_point t{};
  XPlaneFeed feed;
  std::vector<std::pair<std::uint32_t, float>> pairs;
  for (std::size_t i = 0; i < 4; ++i) pairs.emplace_back(kIcaoFirst + i, static_cast<float>("DHC6"[i]));
  ASSERT_TRUE(feed.Take(Answer("RREF,", pairs), t));
  EXPECT_EQ(feed.Aircraft(t).icao, "DHC6");
  EXPECT_EQ(feed.Aircraft(t + kXPlaneGoneAfter), panel::AircraftIdentity{}) << "X-Plane gone";
}

}  // namespace
}  // namespace engine_sim
