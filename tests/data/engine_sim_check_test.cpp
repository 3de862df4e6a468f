// The check that an engine-sim serves where an announcement came from: the
// answers it takes, and real connections on 127.0.0.1 to engine-sim's two
// servers and to peers that are not engine-sim.
#include "data/engine_sim_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "data/link_endpoint.h"
#include "tests/net/net_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/report_line.h"

namespace panel::test {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t kLoopback = 0x7F000001;

TEST(EngineSimCheck, WhichAnswersAreEngineSims) {
  const std::string refusal =
      "HTTP/1.1 426 Upgrade Required\r\nContent-Type: text/plain; charset=utf-8\r\nUpgrade: websocket\r\n"
      "Sec-WebSocket-Version: 13\r\nContent-Length: 43\r\n\r\nthe live values come over a WebSocket only\n";
  const struct {
    EngineSimService service;
    std::string bytes;
    bool engineSim;
  } cases[] = {
      {EngineSimService::Data, "0\0"s, true},
      {EngineSimService::Data, "-1234.5\0"s, true},
      {EngineSimService::Data, "0,25\0"s, true},
      {EngineSimService::Data, "1.5E3\0"s, true},
      {EngineSimService::Data, "8232,8,2\0"s, false},  // an echo of the request
      {EngineSimService::Data, "12"s, false},          // no zero byte yet
      {EngineSimService::Data, "12\0more"s, false},
      {EngineSimService::Data, "\0"s, false},
      {EngineSimService::Data, "HTTP/1.1 400 Bad Request\r\n\r\n"s, false},
      {EngineSimService::Web, refusal, true},
      {EngineSimService::Web, refusal.substr(0, refusal.find("\r\n\r\n") + 4), true},
      {EngineSimService::Web, "HTTP/1.1 426 Upgrade Required\r\nupgrade:  WebSocket \r\n\r\n", true},
      {EngineSimService::Web, refusal.substr(0, 60), false},  // the head not yet whole
      {EngineSimService::Web, "HTTP/1.1 426 Upgrade Required\r\nContent-Length: 0\r\n\r\n", false},
      {EngineSimService::Web, "HTTP/1.1 200 OK\r\nUpgrade: websocket\r\n\r\n", false},
      {EngineSimService::Web, "HTTP/1.0 426 Upgrade Required\r\nUpgrade: websocket\r\n\r\n", false},
      {EngineSimService::Web, "HTTP/1.1 426 Upgrade Required\r\nX-Upgrade: websocket\r\n\r\n", false},
      {EngineSimService::Web, "0\0"s, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsEngineSimAnswer(c.service, c.bytes), c.engineSim)
        << (c.service == EngineSimService::Data ? "data: " : "web: ") << testing::PrintToString(c.bytes);
  }
}

TEST(EngineSimCheck, ThePortToCheck) {
  EXPECT_EQ(PortToCheck({8000, 8080, "SIMPC", "1.0.0"}).port, 8000);
  EXPECT_EQ(PortToCheck({8000, 8080, "SIMPC", "1.0.0"}).service, EngineSimService::Data);
  EXPECT_EQ(PortToCheck({0, 8080, "SIMPC", "1.0.0"}).port, 8080);
  EXPECT_EQ(PortToCheck({0, 8080, "SIMPC", "1.0.0"}).service, EngineSimService::Web);
}

TEST(EngineSimCheck, AFailedAddressRestsForItsTime) {
  const CheckClock::time_point start{};
  FailedChecks failed;
  failed.Failed(kLoopback, 8080, start);
  EXPECT_TRUE(failed.Lately(kLoopback, 8080, start + kCheckAgainAfter - std::chrono::milliseconds(1)));
  EXPECT_FALSE(failed.Lately(kLoopback, 8080, start + kCheckAgainAfter));
  EXPECT_FALSE(failed.Lately(kLoopback, 8081, start)) << "another port of that address";
  EXPECT_FALSE(failed.Lately(kLoopback + 1, 8080, start)) << "another address";
  failed.Failed(kLoopback, 8081, start + kCheckAgainAfter);
  EXPECT_FALSE(failed.Lately(kLoopback, 8080, start + kCheckAgainAfter)) << "the old one forgotten";
  EXPECT_TRUE(failed.Lately(kLoopback, 8081, start + kCheckAgainAfter));
}

// engine-sim with its data server and its page on ports the system picks.
class ServingEngineSim {
 public:
  ServingEngineSim()
      : process_(ENGINE_SIM_PROGRAM, {"--tcp", "0", "--web", "0"},
                 {{kLinkEndpointVariable, "engine-panel-check-" + std::to_string(
                                              std::chrono::steady_clock::now().time_since_epoch().count())}}) {
    for (int line = 0; line < 20 && (tcp_ == 0 || web_ == 0); ++line) {
      const std::optional<std::string> text = process_.ReadLine(std::chrono::seconds(30));
      if (!text) break;
      if (const auto port = ReportedCount(*text, "tcp port")) tcp_ = static_cast<std::uint16_t>(*port);
      if (const auto port = ReportedCount(*text, "web port")) web_ = static_cast<std::uint16_t>(*port);
    }
    EXPECT_NE(tcp_, 0) << "engine-sim's tcp port line";
    EXPECT_NE(web_, 0) << "engine-sim's web port line";
  }
  std::uint16_t Tcp() const { return tcp_; }
  std::uint16_t Web() const { return web_; }

 private:
  ChildProcess process_;
  std::uint16_t tcp_ = 0;
  std::uint16_t web_ = 0;
};

class EngineSimCheckTest : public NetTest {
 protected:
  static bool Check(std::uint16_t port, EngineSimService service, std::chrono::milliseconds wait = kCheckTime) {
    return AnswersAsEngineSim(kLoopback, {port, service}, CheckClock::now() + wait);
  }
};

TEST_F(EngineSimCheckTest, EngineSimAnswersOnBothPortsAndNotEachOnTheOther) {
  ServingEngineSim sim;
  EXPECT_TRUE(Check(sim.Tcp(), EngineSimService::Data));
  EXPECT_TRUE(Check(sim.Web(), EngineSimService::Web));
  EXPECT_FALSE(Check(sim.Tcp(), EngineSimService::Web)) << "the data server is no web page";
  EXPECT_FALSE(Check(sim.Web(), EngineSimService::Data)) << "the page is no data server";
}

TEST_F(EngineSimCheckTest, WhatServesNothingOrSomethingElseFailsInItsTime) {
  {
    RefusingPort refusing;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Check(static_cast<std::uint16_t>(std::stoi(refusing.PortText())), EngineSimService::Web));
    EXPECT_LT(SecondsSince(start), 1.0) << "a refused connection ends the check at once";
  }
  EXPECT_FALSE(Check(0, EngineSimService::Data)) << "port 0";
  for (const EngineSimService service : {EngineSimService::Data, EngineSimService::Web}) {
    // A peer that takes the connection and says nothing: the check ends at its deadline.
    LoopbackListener silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Check(silent.Port(), service, std::chrono::milliseconds(300)));
    const double waited = SecondsSince(start);
    EXPECT_GE(waited, 0.29);
    EXPECT_LT(waited, 1.5);
  }
  {
    // A peer that echoes the request back.
    LoopbackListener echo;
    std::jthread peer([&echo] {
      ServerPeer connection = echo.Accept();
      connection.SendAll(connection.ReadExactly(9));
    });
    EXPECT_FALSE(Check(echo.Port(), EngineSimService::Data, std::chrono::milliseconds(1500)));
  }
}

}  // namespace
}  // namespace panel::test
