// engine-sim --source xplane against the X-Plane stand-in: the converted
// values over this host's link, zeros within 2 s of X-Plane going away, the
// values again within 2 s of it coming back, its subscriptions ended at
// exit, and answers from anyone but X-Plane ignored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "data/link_block.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_sim_process.h"
#include "tests/support/report_line.h"
#include "tests/support/xplane_stand_in.h"
#include "tools/engine_sim/link_source.h"
#include "tools/engine_sim/udp_socket.h"
#include "tools/engine_sim/xplane_protocol.h"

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
};

class XPlaneSourceTest : public panel::test::OwnLinkTest {
 protected:
  static void SetUpTestSuite() { panel::StartWinSock(); }

  panel::test::ChildProcess StartEngineSim(std::uint16_t port) {
    return panel::test::ChildProcess(ENGINE_SIM_PROGRAM, {"--source", "xplane=127.0.0.1:" + std::to_string(port)},
                                     {{panel::kLinkEndpointVariable, link_}});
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

  LinkSource link_source_;
};

bool Served(const panel::EngineReadings& r) {
  return r.Torque1 == 0.85 && r.Torque2 == 0.5 && r.NH1 == 96.5 && r.NL2 == 60 &&
         std::abs(r.ITT1 - 1800.0) < 1e-3;
}

bool Zeros(const panel::EngineReadings& r) { return r.Torque1 == 0 && r.Torque2 == 0 && r.NH1 == 0 && r.ITT1 == 0; }

TEST_F(XPlaneSourceTest, ServesXPlaneOverTheLinkZerosWhileGoneAndBackWithoutHelp) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
  const auto first = TimeUntil(Served, 10s);
  ASSERT_TRUE(first) << "Torque1 " << link_source_.Readings().Torque1 << ", expected 0.85";
  const panel::EngineReadings r = link_source_.Readings();
  EXPECT_EQ(r.PropRPM1, 0) << "no propeller redline: the scale is 0";
  EXPECT_NEAR(r.ITT1, (726.85f + 273.15) * 1.8, 1e-9) << "degrees Rankine";
  EXPECT_NEAR(r.ITT2, 273.15 * 1.8, 1e-9) << "0 degrees C";
  EXPECT_EQ(xplane.Subscriptions(), 12u);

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

TEST_F(XPlaneSourceTest, ExchangesCountTheDatagramsReceived) {
  panel::test::XPlaneStandIn xplane(kXPlaneValues);
  panel::test::ChildProcess sim = StartEngineSim(xplane.Port());
  ASSERT_TRUE(TimeUntil(Served, 10s));
  // 30 periods a second, each two datagrams (the stand-in sends 8 pairs at most in one).
  std::uint64_t last = 0;
  for (int line = 0; line < 4; ++line) {
    const auto text = sim.ReadLine(3s);
    ASSERT_TRUE(text);
    const auto exchanges = panel::test::ReportedCount(*text, "exchanges");
    ASSERT_TRUE(exchanges) << *text;
    last = *exchanges;
  }
  EXPECT_GT(last, 60u) << "after at least two seconds of answers";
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

  // Another program on this PC answers in X-Plane's place, from its own port.
  std::string error;
  const auto impostor = UdpSocket::Open(kLoopbackIp, 0, error);
  ASSERT_TRUE(impostor) << error;
  std::vector<std::byte> answer(5 + 2 * 8);
  std::memcpy(answer.data(), "RREF,", 5);
  const float torque = 2125, torqueMax = 2500;
  panel::PutU32(answer.data() + 5, kTorque1);
  std::memcpy(answer.data() + 9, &torque, 4);
  panel::PutU32(answer.data() + 13, kTorqueMax);
  std::memcpy(answer.data() + 17, &torqueMax, 4);
  for (int i = 0; i < 75; ++i) {
    impostor->Send(UdpAddress{kLoopbackIp, ports[0]}, answer);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(link_source_.Readings().Torque1, 0) << "after " << i + 1 << " answers from another port";
  }
  EXPECT_EQ(sim.Stop(5s), 0);
}

}  // namespace
}  // namespace engine_sim
