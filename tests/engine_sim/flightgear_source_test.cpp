// engine-sim --source flightgear as main makes it from the command line:
// datagrams to its UDP port on 127.0.0.1, served with the aircraft's figures.
#include "engine_sim/sources/flightgear/flightgear_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/NxTcpIpcUdp_0.h"
#include "engine_sim/options.h"
#include "engine_sim/serve/server_socket.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;

TEST(FlightGearSource, ServesTheDatagramsItReceivesWithTheAircraftsFigures) {
  panel::StartWinSock();
  const ParsedOptions parsed = ParseOptions(
      {"--source", "flightgear=127.0.0.1:0", "--max-prop-rpm", "1000", "--rated-torque", "5000"});
  ASSERT_EQ(parsed.error, "");
  std::string error;
  const std::unique_ptr<Source> source = parsed.options.source.make(error);
  ASSERT_NE(source, nullptr) << error;
  const auto* flightgear = dynamic_cast<FlightGearSource*>(source.get());
  ASSERT_NE(flightgear, nullptr);
  EXPECT_NE(flightgear->Port(), 0);
  EXPECT_EQ(source->Readings().ITT1, 0) << "before any line";

  const Socket sender(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  const sockaddr_in to = *Ipv4SocketAddress("127.0.0.1", flightgear->Port());
  for (const std::string datagram : {"90,1000,800,-4000,0,0,0,0\n", "not a line\n"}) {
    ASSERT_EQ(sendto(sender.Get(), datagram.data(), static_cast<int>(datagram.size()), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<int>(datagram.size()));
  }
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (source->Exchanges() != 2u && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(source->Exchanges(), 2u) << "datagrams received, good or not";
  const panel::EngineReadings readings = source->Readings();
  EXPECT_DOUBLE_EQ(readings.NH1, 90);
  EXPECT_DOUBLE_EQ(readings.ITT1, 1000 + 459.67);
  EXPECT_DOUBLE_EQ(readings.PropRPM1, 0.8) << "800 of 1000 rpm";
  EXPECT_DOUBLE_EQ(readings.NL1, 80);
  EXPECT_DOUBLE_EQ(readings.Torque1, 0.8) << "4000 of 5000 ft lb";
  EXPECT_DOUBLE_EQ(source->Value(ValueRequest{8232, 8, 2}), 0.8) << "the data server's answer for Torque1";
}

TEST(FlightGearSource, APortInUseIsRefusedWithWhy) {
  panel::StartWinSock();
  std::string error;
  const auto first = FlightGearSource::Listen(FlightGearOptions{"127.0.0.1", 0, {}}, error);
  ASSERT_NE(first, nullptr) << error;
  const auto second = FlightGearSource::Listen(FlightGearOptions{"127.0.0.1", first->Port(), {}}, error);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(error.find("UDP port " + std::to_string(first->Port())), std::string::npos) << error;
}

}  // namespace
}  // namespace engine_sim
