// engine-sim --source xplane against the X-Plane stand-in: the converted
// values over this host's link whichever port X-Plane answers from, zeros
// within 2 s of X-Plane going away, the values again within 2 s of it coming
// back, its subscriptions ended at exit and replaced (not doubled) after a
// kill, a lost subscription sent again, the hint when nothing answers,
// answers from any other address ignored, and X-Plane found by its beacon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "data/aircraft_profile.h"
#include "data/link_block.h"
#include "data/link_client.h"
#include "data/sim_link.h"
#include "data/link_endpoint.h"
#include "engine_sim/sources/link_source.h"
#include "engine_sim/sources/xplane/xplane_beacon.h"
#include "engine_sim/sources/xplane/xplane_protocol.h"
#include "lan/udp_socket.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_sim_process.h"
#include "tests/support/report_line.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xplane_beacon_stand_in.h"
#include "tests/support/xplane_stand_in.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Values exact in binary whose conversions are easy to follow.
const std::map<std::string, float> kXPlaneValues{
    {"sim/cockpit2/engine/indicators/torque_n_mtr[0]", 2125},
    {"sim/cockpit2/engine/indicators/torque_n_mtr[1]", 1250},
    {"sim/cockpit2/engine/indicators/ITT_deg_C[0]", 726.85f},
    {"sim/cockpit2/engine/indicators/N1_percent[0]", 96.5},
    {"sim/cockpit2/engine/indicators/N2_percent[1]", 60},
    {"sim/aircraft/controls/acf_trq_max_eng", 2500},
    {"sim/aircraft/engine/acf_ITT_is_C", 1},
};

// A UDP port of 127.0.0.1 free a moment ago, for a program to bind.
std::uint16_t FreePort() {
  std::string error;
  const auto socket = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
  return socket ? socket->Port() : 0;
}

// True once a socket can be bound to port of 127.0.0.1 (and closed again) within limit.
// Empty when port could be bound within limit; else the last refusal.
std::string FreeWithin(std::uint16_t port, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  std::string error;
  while (!lan::UdpSocket::Open(lan::kLoopbackIp, port, error)) {
    if (Clock::now() >= end) return error.empty() ? "refused" : error;
    // Each try is a request to Wine's server, which is also what closes the killed one's sockets.
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

class XPlaneSourceTest : public panel::test::OwnLinkTest {
 protected:
  static void SetUpTestSuite() { panel::StartWinSock(); }

  // engine-sim --source xplane, at X-Plane on port of 127.0.0.1 or (port 0)
  // the one a beacon announces; sending from localPort, taking beacons on
  // beaconPort_ of 127.0.0.1 only, and with its standard error on the pipe.
  panel::test::ChildProcess StartEngineSim(std::uint16_t port, std::uint16_t localPort = FreePort()) {
    const std::string source = port == 0 ? "xplane" : "xplane=127.0.0.1:" + std::to_string(port);
    return panel::test::ChildProcess(ENGINE_SIM_PROGRAM, {"--source", source},
                                     {{panel::kLinkEndpointVariable, link_},
                                      {kXPlaneLocalPortVariable, std::to_string(localPort)},
                                      {kBeaconPortVariable, std::to_string(beaconPort_)}},
                                     true);
  }

  // How long until the link's readings pass check, or nothing within limit.
  std::optional<Clock::duration> TimeUntil(const std::function<bool(const panel::EngineReadings&)>& check,
                                           Clock::duration limit) {
    const auto start = Clock::now();
    while (Clock::now() - start < limit) {
      if (check(link_source_.Readings())) return Clock::now() - start;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // The lines of sim's output within limit that contain text.
  static std::vector<std::string> LinesWith(panel::test::ChildProcess& sim, const std::string& text,
                                            Clock::duration limit, bool untilFirst = false) {
    std::vector<std::string> found;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      const auto line = sim.ReadLine(std::max(left, 1ms));
      if (!line) continue;
      if (line->find(text) == std::string::npos) continue;
      found.push_back(*line);
      if (untilFirst) break;
    }
    return found;
  }

  const std::uint16_t beaconPort_ = FreePort();
  LinkSource link_source_;
};

bool Served(const panel::EngineReadings& r) {
  return r.Torque1 == 0.85 && r.Torque2 == 0.5 && r.NH1 == 96.5 && r.NL2 == 60 &&
         std::abs(r.ITT1 - 1800.0) < 1e-3;
}

bool Zeros(const panel::EngineReadings& r) { return r.Torque1 == 0 && r.Torque2 == 0 && r.NH1 == 0 && r.ITT1 == 0; }

TEST_F(XPlaneSourceTest, ServesXPlaneOverTheLinkZerosWhileGoneAndBackWithoutHelp) {
  for (const bool fromSendPort : {false, true}) {
    SCOPED_TRACE(fromSendPort ? "answers from a send port of its own" : "answers from the receiving port");
    panel::test::XPlaneStandIn xplane(kXPlaneValues, {0, fromSendPort, {}});
    ASSERT_EQ(xplane.SendPort() != xplane.Port(), fromSendPort);
    panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
    const auto first = TimeUntil(Served, 10s);
    ASSERT_TRUE(first) << "Torque1 " << link_source_.Readings().Torque1 << ", expected 0.85";
    const panel::EngineReadings r = link_source_.Readings();
    EXPECT_EQ(r.PropRPM1, 0) << "no propeller redline: the scale is 0";
    EXPECT_NEAR(r.ITT1, (726.85f + 273.15) * 1.8, 1e-9) << "degrees Rankine";
    EXPECT_NEAR(r.ITT2, 273.15 * 1.8, 1e-9) << "0 degrees C";
    // The values can come before the last subscription is counted on a busy machine.
    for (int i = 0; i < 200 && xplane.Subscriptions() != std::size_t{kXPlaneDatarefCount}; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(xplane.Subscriptions(), std::size_t{kXPlaneDatarefCount})
        << "from " << xplane.SubscriptionsBySender().size() << " senders";

    xplane.Stop();
    const auto zeros = TimeUntil(Zeros, 5s);
    ASSERT_TRUE(zeros) << "Torque1 " << link_source_.Readings().Torque1 << " after X-Plane stopped";
    EXPECT_LT(*zeros, 2s) << "zeros after " << std::chrono::duration<double>(*zeros).count() << " s";

    xplane.Start();
    const auto back = TimeUntil(Served, 5s);
    ASSERT_TRUE(back) << "Torque1 " << link_source_.Readings().Torque1 << " after X-Plane started again";
    EXPECT_LT(*back, 2s) << "values back after " << std::chrono::duration<double>(*back).count() << " s";

    EXPECT_EQ(sim.Stop(5s), 0);
    for (int i = 0; i < 100 && xplane.Subscriptions() != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(xplane.Subscriptions(), 0u) << "engine-sim ends its subscriptions at exit";
  }
}

// Sets X-Plane's byte array name to text, zeros after it, as X-Plane sends it.
void SetText(panel::test::XPlaneStandIn& xplane, const std::string& name, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    xplane.Set(name + "[" + std::to_string(i) + "]", i < text.size() ? static_cast<float>(text[i]) : 0.0f);
  }
}

TEST_F(XPlaneSourceTest, TheAircraftItsDesignatorNamesGetsItsProfileAndAnotherItsOwnLimitsWithinTwoSeconds) {
  const panel::test::TempFolder folder;  // engine-sim's current folder
  std::filesystem::create_directory(folder.File("aircraft"));
  folder.Write("aircraft/KA350.INI", "[AIRCRAFT]\nICAO=B350\n[ITT]\nRED=820\n");
  std::map<std::string, float> values = kXPlaneValues;
  values["sim/aircraft/limits/green_lo_ITT"] = 400;
  values["sim/aircraft/limits/green_hi_ITT"] = 800;
  values["sim/aircraft/limits/red_lo_ITT"] = 800;
  values["sim/aircraft/limits/red_hi_ITT"] = 1200;
  panel::test::XPlaneStandIn xplane(values);
  SetText(xplane, "sim/aircraft/view/acf_ICAO", "B350", kIcaoBytes);
  SetText(xplane, "sim/aircraft/view/acf_descrip", "Beechcraft King Air 350", kDescriptionBytes);
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
  const auto served = [&](const std::string& title, double ittRed) {
    const std::optional<panel::SimulatorAircraft> aircraft = panel::FetchAircraftSim();
    if (!aircraft || aircraft->title != title) return false;
    const auto limits = panel::ReadLimitsText(aircraft->limits);
    return limits && limits->Of(panel::DialRow::Itt).red == ittRed;
  };
  const auto within = [&](const std::string& title, double ittRed, Clock::duration limit) {
    const auto start = Clock::now();
    panel::LinkResult result;
    while (Clock::now() - start < limit) {
      if (!panel::LinkOpen(0, result) && result != panel::LinkResult::Open) {
        std::this_thread::sleep_for(20ms);
        continue;
      }
      if (served(title, ittRed)) return std::optional<Clock::duration>(Clock::now() - start);
      std::this_thread::sleep_for(20ms);
    }
    return std::optional<Clock::duration>();
  };
  const auto first = within("Beechcraft King Air 350", 820, 10s);
  const std::optional<panel::SimulatorAircraft> shown = panel::FetchAircraftSim();
  ASSERT_TRUE(first) << "served \"" << (shown ? shown->title : "nothing") << "\", expected the profile's ITT red of 820";
  SetText(xplane, "sim/aircraft/view/acf_ICAO", "BE20", kIcaoBytes);
  SetText(xplane, "sim/aircraft/view/acf_descrip", "Super King Air 200", kDescriptionBytes);
  const auto changed = within("Super King Air 200", 800, 5s);
  const std::optional<panel::SimulatorAircraft> after = panel::FetchAircraftSim();
  ASSERT_TRUE(changed) << "X-Plane's own ITT red of 800 for an aircraft without a profile; served \""
                       << (after ? after->title + "\" and " + after->limits : "nothing\"");
  EXPECT_LT(*changed, 2s) << "after " << std::chrono::duration<double>(*changed).count() << " s";
  panel::LinkClose();
  xplane.Stop();
  EXPECT_EQ(sim.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, ExchangesCountTheDatagramsReceived) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
  ASSERT_TRUE(TimeUntil(Served, 10s));
  // 60 periods a second, each two datagrams (the stand-in sends 8 pairs at most in one).
  std::uint64_t last = 0;
  int counts = 0;
  for (int line = 0; line < 6 && counts < 4; ++line) {
    const auto text = sim.ReadLine(3s);
    ASSERT_TRUE(text);
    if (text->starts_with("aircraft profiles: ")) continue;  // the start's one line beside the counts
    const auto exchanges = panel::test::ReportedCount(*text, "exchanges");
    ASSERT_TRUE(exchanges) << *text;
    last = *exchanges;
    ++counts;
  }
  ASSERT_EQ(counts, 4) << "count lines read";
  EXPECT_GT(last, 120u) << "after at least two seconds of answers";
  xplane.Stop();
  EXPECT_EQ(sim.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, AnswersFromAnyOtherAddressAreIgnored) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
  ASSERT_TRUE(TimeUntil(Served, 10s));
  const std::vector<std::uint16_t> ports = xplane.SubscriberPorts();
  ASSERT_EQ(ports.size(), 1u) << "engine-sim's one port";
  xplane.Stop();
  ASSERT_TRUE(TimeUntil(Zeros, 5s));

  // Another program on this PC, on another loopback address, answers in X-Plane's place.
  std::string error;
  const auto impostor = lan::UdpSocket::Open(0x7F000002, 0, error);  // 127.0.0.2
  ASSERT_TRUE(impostor) << error;
  const auto probe = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
  ASSERT_TRUE(probe) << error;
  const std::byte hello[1]{};
  ASSERT_TRUE(impostor->Send(lan::UdpAddress{lan::kLoopbackIp, probe->Port()}, hello));
  lan::UdpAddress seenFrom;
  std::array<std::byte, 16> received{};
  ASSERT_TRUE(probe->Receive(received, seenFrom, 2s));
  if (seenFrom.ip != 0x7F000002) {
    GTEST_SKIP() << "a socket bound to 127.0.0.2 sends from " << std::hex << seenFrom.ip
                 << " here (Wine does), so no other address can be shown";
  }
  std::vector<std::byte> answer(5 + 2 * 8);
  std::memcpy(answer.data(), "RREF,", 5);
  const float torque = 2125, torqueMax = 2500;
  panel::PutU32(answer.data() + 5, kTorque1);
  std::memcpy(answer.data() + 9, &torque, 4);
  panel::PutU32(answer.data() + 13, kTorqueMax);
  std::memcpy(answer.data() + 17, &torqueMax, 4);
  for (int i = 0; i < 75; ++i) {
    ASSERT_TRUE(impostor->Send(lan::UdpAddress{lan::kLoopbackIp, ports[0]}, answer));
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(link_source_.Readings().Torque1, 0) << "after " << i + 1 << " answers from 127.0.0.2";
  }
  EXPECT_EQ(sim.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, AKilledEngineSimStartedAgainReplacesItsSubscriptions) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  const std::uint16_t localPort = FreePort();
  panel::test::ChildProcess first = StartEngineSim(xplane.Port(), localPort);
  ASSERT_TRUE(TimeUntil(Served, 10s));
  first.Kill();  // no chance to end its subscriptions
  EXPECT_EQ(xplane.Subscriptions(), std::size_t{kXPlaneDatarefCount}) << "left behind by the killed one";
  // Wine ends a killed process's wait before its sockets close: a few ms, and
  // once in a full loaded run over 5 s. A second one started then would find
  // the port taken.
  const std::string taken = FreeWithin(localPort, 20s);
  ASSERT_EQ(taken, "") << "port " << localPort << " 20 s after the kill";

  panel::test::ChildProcess second = StartEngineSim(xplane.Port(), localPort);
  ASSERT_TRUE(TimeUntil(Served, 10s));
  std::this_thread::sleep_for(300ms);
  const auto senders = xplane.SubscriptionsBySender();
  ASSERT_EQ(senders.size(), 1u) << "one sender, not two";
  EXPECT_EQ(senders.begin()->first, std::make_pair(lan::kLoopbackIp, localPort));
  EXPECT_EQ(senders.begin()->second, std::size_t{kXPlaneDatarefCount}) << "the one set";
  EXPECT_EQ(second.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, ATakenLocalPortFallsBackToOneTheSystemPicks) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  std::string error;
  const auto holder = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);  // another program on the port
  ASSERT_TRUE(holder) << error;
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port(), holder->Port());
  const auto said = LinesWith(sim, "is taken", 10s, true);
  ASSERT_EQ(said.size(), 1u) << "no word on standard error of the port taken";
  EXPECT_NE(said[0].find("UDP port " + std::to_string(holder->Port())), std::string::npos) << said[0];
  ASSERT_TRUE(TimeUntil(Served, 10s)) << "served from another port";
  const std::vector<std::uint16_t> ports = xplane.SubscriberPorts();
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_NE(ports[0], holder->Port());
  EXPECT_EQ(sim.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, HintOnceWhenXPlaneDoesNotAnswer) {
  const auto start = Clock::now();
  panel::test::ChildProcess sim = StartEngineSim(FreePort());  // nothing there
  const auto first = LinesWith(sim, "no answer from X-Plane", 10s, true);
  const auto after = Clock::now() - start;
  ASSERT_EQ(first.size(), 1u) << "no hint within 10 s";
  EXPECT_LT(after, 6s) << "hint after " << std::chrono::duration<double>(after).count() << " s";
  EXPECT_GE(after, 5s) << "hint after " << std::chrono::duration<double>(after).count() << " s";
  EXPECT_EQ(LinesWith(sim, "no answer from X-Plane", 4s).size(), 0u) << "said again";
  EXPECT_EQ(sim.Stop(5s), 0);
}

// Distinct values for every dataref, the aircraft's ITT in degrees F, and the
// readings they make.
const std::map<std::string, float> kEveryValue{
    {"sim/cockpit2/engine/indicators/torque_n_mtr[0]", 2125},
    {"sim/cockpit2/engine/indicators/torque_n_mtr[1]", 1250},
    {"sim/cockpit2/engine/indicators/prop_speed_rpm[0]", 1800},
    {"sim/cockpit2/engine/indicators/prop_speed_rpm[1]", 1500},
    {"sim/cockpit2/engine/indicators/ITT_deg_C[0]", 1292},
    {"sim/cockpit2/engine/indicators/ITT_deg_C[1]", 1112},
    {"sim/cockpit2/engine/indicators/N1_percent[0]", 96.5},
    {"sim/cockpit2/engine/indicators/N1_percent[1]", 70},
    {"sim/cockpit2/engine/indicators/N2_percent[0]", 80},
    {"sim/cockpit2/engine/indicators/N2_percent[1]", 60},
    {"sim/aircraft/controls/acf_trq_max_eng", 2500},
    {"sim/aircraft/controls/acf_RSC_redline_prp", static_cast<float>(2000 * 2 * 3.14159265358979 / 60)},
    {"sim/aircraft/engine/acf_ITT_is_C", 0},
};

bool EveryValue(const panel::EngineReadings& r) {
  const auto within = [](double a, double b) { return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b)); };
  return within(r.Torque1, 0.85) && within(r.Torque2, 0.5) && within(r.PropRPM1, 0.9) && within(r.PropRPM2, 0.75) &&
         within(r.ITT1, 1292 + 459.67) && within(r.ITT2, 1112 + 459.67) && r.NH1 == 96.5 && r.NH2 == 70 &&
         r.NL1 == 80 && r.NL2 == 60;
}

// The datarefs of the readings and their scales; the limits' subscriptions
// are sent again by the same code (XPlaneFeed's own tests).
TEST_F(XPlaneSourceTest, ALostSubscriptionIsSentAgain) {
  for (std::uint32_t i = 0; i < kPropMinGreen; ++i) {
    const std::string lost = kXPlaneDatarefNames[i];
    SCOPED_TRACE("the first subscription of " + lost + " lost");
    ASSERT_TRUE(TimeUntil(Zeros, 5s)) << "the readings of the engine-sim before";
    panel::test::XPlaneStandIn xplane(kEveryValue, {0, true, lost});
    panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
    const auto firstValue = [](const panel::EngineReadings& r) { return r.NH1 != 0 || r.NH2 != 0; };
    ASSERT_TRUE(TimeUntil(firstValue, 10s)) << "no answer at all";
    const auto right = TimeUntil(EveryValue, 5s);
    const panel::EngineReadings r = link_source_.Readings();
    ASSERT_TRUE(right) << "Torque1 " << r.Torque1 << " PropRPM1 " << r.PropRPM1 << " ITT1 " << r.ITT1 << " NL2 "
                       << r.NL2;
    EXPECT_LT(*right, 2s) << "every value right " << std::chrono::duration<double>(*right).count()
                          << " s after the first";
    EXPECT_EQ(sim.Stop(5s), 0);
  }
}

const std::map<std::string, float> kSecondXPlane{
    {"sim/cockpit2/engine/indicators/N1_percent[0]", 42},
    {"sim/cockpit2/engine/indicators/N2_percent[1]", 24},
};

bool SecondServed(const panel::EngineReadings& r) { return r.NH1 == 42 && r.NL2 == 24 && r.Torque1 == 0; }

TEST_F(XPlaneSourceTest, TheXPlaneItsBeaconAnnouncesIsFollowed) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues, {0, true, {}});
  ASSERT_NE(xplane.Port(), kXPlanePort);
  panel::test::BeaconStandIn beacons({lan::kLoopbackIp, beaconPort_});
  beacons.Announce({{xplane.Port(), 1, "SIMPC"}});
  panel::test::ChildProcess sim = StartEngineSim(0);
  const auto found = LinesWith(sim, "found at", 10s, true);
  ASSERT_EQ(found.size(), 1u) << "no word of the X-Plane found";
  EXPECT_EQ(found[0], "engine-sim: X-Plane 12.1.0 found at 127.0.0.1:" + std::to_string(xplane.Port()) +
                          " (master, name SIMPC)");
  ASSERT_TRUE(TimeUntil(Served, 10s)) << "Torque1 " << link_source_.Readings().Torque1;
  EXPECT_EQ(LinesWith(sim, "found at", 2s).size(), 0u) << "said once";
  EXPECT_EQ(sim.Stop(5s), 0);
  for (int i = 0; i < 100 && xplane.Subscriptions() != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(xplane.Subscriptions(), 0u) << "engine-sim ends its subscriptions at exit";
}

TEST_F(XPlaneSourceTest, TheMasterIsFollowedOverAnExternalVisualHeardFirst) {
  panel::test::XPlaneStandIn visual(kXPlaneValues, {0, true, {}});
  panel::test::XPlaneStandIn master(kSecondXPlane, {0, true, {}});
  panel::test::BeaconStandIn beacons({lan::kLoopbackIp, beaconPort_});
  beacons.Announce({{visual.Port(), 2, "VISUAL"}});
  panel::test::ChildProcess sim = StartEngineSim(0);
  ASSERT_TRUE(TimeUntil(Served, 10s)) << "the external visual, the only one heard";
  beacons.Announce({{visual.Port(), 2, "VISUAL"}, {master.Port(), 1, "MASTER"}});
  const auto switched = TimeUntil(SecondServed, 10s);
  ASSERT_TRUE(switched) << "NH1 " << link_source_.Readings().NH1 << ", the master's is 42";
  EXPECT_LT(*switched, 3s);
  for (int i = 0; i < 100 && visual.Subscriptions() != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(visual.Subscriptions(), 0u) << "the subscriptions of the one left are ended";
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(SecondServed(link_source_.Readings())) << "still the master";
  EXPECT_EQ(sim.Stop(5s), 0);
}

TEST_F(XPlaneSourceTest, WhenTheAnnouncedXPlaneStopsAnotherAnnouncedIsFollowed) {
  panel::test::XPlaneStandIn first(kXPlaneValues, {0, true, {}});
  panel::test::XPlaneStandIn second(kSecondXPlane, {0, true, {}});
  panel::test::BeaconStandIn beacons({lan::kLoopbackIp, beaconPort_});
  beacons.Announce({{first.Port(), 1, "FIRST"}});
  panel::test::ChildProcess sim = StartEngineSim(0);
  ASSERT_TRUE(TimeUntil(Served, 10s));
  first.Stop();
  beacons.Announce({{second.Port(), 1, "SECOND"}});
  const auto switched = TimeUntil(SecondServed, 10s);
  ASSERT_TRUE(switched) << "NH1 " << link_source_.Readings().NH1 << ", the second's is 42";
  EXPECT_LT(*switched, 3s) << "after " << std::chrono::duration<double>(*switched).count() << " s";
  EXPECT_EQ(sim.Stop(5s), 0);
}

}  // namespace
}  // namespace engine_sim
