// Network mode's query against servers on 127.0.0.1: the panel's NetClient
// connected to a loopback listener (the test plays the server) or to
// engine-sim's data server. NetClient and NetExchange are freed after each
// test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/data_mode.h"
#include "data/link_endpoint.h"
#include "data/net_query.h"
#include "data/sim_offsets.h"
#include "runtime/exceptions.h"
#include "tests/net/net_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/report_line.h"

namespace panel::test {

// The request of a field on the wire: its text and the zero byte.
inline std::string RequestBytes(const EngineField& field) {
  return std::to_string(field.offset) + ",8,2" + std::string(1, '\0');
}

inline std::string Reply(const std::string& text) { return text + std::string(1, '\0'); }

// The message of the Error that asking for Torque1 (8232, size 8) raises, or
// "(no error)" when the query returns.
template <typename Error>
std::string QueryErrorMessage() {
  try {
    QueryRemoteValue(8232, "8");
  } catch (const Error& error) {
    return error.Message();
  }
  return "(no error)";
}

class NetQueryTest : public NetTest {
 protected:
  void SetUp() override { UseLan = true; }
  void TearDown() override {
    NetExchange.reset();
    NetClient.reset();
  }

  // A new NetClient connected to port on 127.0.0.1, as ConnectServer makes it.
  static void ConnectNetClient(const std::string& port) {
    NetExchange = std::make_unique<TNxDataExchange>();
    NetClient = std::make_unique<TNxTcpBlockClient>();
    NetClient->SetPort(port);
    NetClient->SetAddress("127.0.0.1");
    ASSERT_TRUE(NetClient->Connect()) << "no connection to port " << port;
  }

  // NetClient connected to the test's own listener; the server side.
  ServerPeer ConnectToListener() {
    ConnectNetClient(listener_.PortText());
    return listener_.Accept();
  }

  LoopbackListener listener_;
};

// engine-sim serving network mode on a port the system picks, on a link name
// of the test's own.
class EngineSimServer {
 public:
  explicit EngineSimServer(std::vector<std::string> args, std::map<std::string, std::string> environment = {})
      : process_(ENGINE_SIM_PROGRAM, WithTcp(std::move(args)), WithLink(std::move(environment))) {
    const auto first = process_.ReadLine(std::chrono::seconds(30));
    if (const auto port = first ? ReportedCount(*first, "tcp port") : std::nullopt) port_ = std::to_string(*port);
    EXPECT_FALSE(port_.empty()) << "engine-sim's first line: " << first.value_or("(none)");
  }

  const std::string& Port() const { return port_; }

  // The request count of a report printed after this call.
  std::uint64_t RequestsSoFar() {
    const auto asked = std::chrono::steady_clock::now();
    for (int line = 0; line < 20; ++line) {
      const auto text = process_.ReadLine(std::chrono::seconds(3));
      if (!text) break;
      const auto requests = ReportedCount(*text, "requests");
      if (requests && std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(1050)) {
        return *requests;
      }
    }
    ADD_FAILURE() << "engine-sim printed no request count";
    return 0;
  }

 private:
  static std::vector<std::string> WithTcp(std::vector<std::string> args) {
    args.insert(args.begin(), {"--tcp", "0"});
    return args;
  }
  static std::map<std::string, std::string> WithLink(std::map<std::string, std::string> environment) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    environment[kLinkEndpointVariable] =
        std::string("engine-panel-net-") + test->name() + "-" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    return environment;
  }

  ChildProcess process_;
  std::string port_;
};

}  // namespace panel::test
