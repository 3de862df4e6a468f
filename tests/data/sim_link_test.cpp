// The panel's simulator link against the real engine-sim of this host: one
// exchange per frame, values in their fields, zeros while there is no
// simulator, and a restarted simulator picked up without a new open.
#include "data/sim_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include "data/data_mode.h"
#include "data/link_block.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/link_transport.h"
#include "data/sim_offsets.h"
#include "tests/support/engine_sim_process.h"
#include "tests/support/environment.h"

namespace panel {
namespace {

using namespace std::chrono_literals;

using test::kEngineSimFixedReadings;
using EngineSim = test::EngineSimProcess;

class SimLink : public testing::Test {
 protected:
  void SetUp() override {
    LinkClose();
    UseLan = false;
    test::SetEnvironment(kLinkEndpointVariable, link_);
  }
  void TearDown() override {
    LinkClose();
    test::SetEnvironment(kLinkEndpointVariable, "");
  }

  // Opens the link once a freshly started engine-sim is listening.
  void OpenWhenServed() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    LinkResult result = LinkResult::NoFs;
    while (!LinkOpen(0, result) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(result, LinkResult::Ok);
  }

  const std::string link_ = test::UniqueLinkName();
};

void ExpectReadings(const EngineReadings& expected, const EngineReadings& actual, const char* when) {
  for (const EngineField& field : kEngineFields) {
    EXPECT_EQ(expected.*field.field, actual.*field.field) << field.name << " " << when;
  }
}

TEST_F(SimLink, EachFrameIsOneExchangeWithEveryValueInItsField) {
  EngineSim sim(link_);
  OpenWhenServed();
  ExpectReadings(kEngineSimFixedReadings, FetchReadingsSim(), "on the first frame");
  const std::uint64_t before = sim.ExchangesSoFar();
  constexpr int kFrames = 300;
  for (int frame = 0; frame < kFrames; ++frame) {
    const EngineReadings readings = FetchReadingsSim();
    ASSERT_EQ(readings.NL2, kEngineSimFixedReadings.NL2) << "frame " << frame;
  }
  EXPECT_EQ(sim.ExchangesSoFar() - before, static_cast<std::uint64_t>(kFrames));
}

TEST_F(SimLink, TheAircraftTitleComesInAnExchangeOfItsOwn) {
  EngineSim sim(link_, {"--title", "Example Twin Turboprop"});
  OpenWhenServed();
  // --fixed gives no limits, and no shipped profile beside engine-sim matches.
  const SimulatorAircraft served{"Example Twin Turboprop", ""};
  EXPECT_EQ(FetchAircraftSim(), served);
  const std::uint64_t before = sim.ExchangesSoFar();
  ExpectReadings(kEngineSimFixedReadings, FetchReadingsSim(), "after the title");
  EXPECT_EQ(FetchAircraftSim(), served);
  EXPECT_EQ(sim.ExchangesSoFar() - before, 2u);
  LinkClose();
  EXPECT_EQ(FetchAircraftSim(), std::nullopt) << "no link";
}

TEST_F(SimLink, SecondOpenFailsAndChangesNothing) {
  EngineSim sim(link_);
  OpenWhenServed();
  const std::uint64_t before = sim.ExchangesSoFar();
  LinkResult result = LinkResult::Ok;
  EXPECT_FALSE(LinkOpen(0, result));
  EXPECT_EQ(result, LinkResult::Open);
  OpenSimLink();
  EXPECT_EQ(sim.ExchangesSoFar(), before) << "no handshake for an open link";
  ExpectReadings(kEngineSimFixedReadings, FetchReadingsSim(), "after the second open");
}

TEST_F(SimLink, NetworkModeNeverOpensTheLink) {
  EngineSim sim(link_);
  ASSERT_EQ(sim.ExchangesSoFar(), 0u) << "engine-sim serves before the panel starts";
  UseLan = true;
  OpenSimLink();
  ExpectReadings(EngineReadings{}, FetchReadingsSim(), "in network mode");
  EXPECT_EQ(sim.ExchangesSoFar(), 0u);
  LinkResult result = LinkResult::Ok;
  EXPECT_FALSE(LinkProcess(result));
  EXPECT_EQ(result, LinkResult::NotOpen);
}

TEST_F(SimLink, NoSimulatorMeansZerosAndAQuickFailedOpen) {
  const auto start = std::chrono::steady_clock::now();
  LinkResult result = LinkResult::Ok;
  EXPECT_FALSE(LinkOpen(0, result));
  EXPECT_EQ(result, LinkResult::NoFs);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  ExpectReadings(EngineReadings{}, FetchReadingsSim(), "without a simulator");
}

TEST_F(SimLink, RestartedSimulatorIsPickedUpWithoutANewOpen) {
  {
    EngineSim sim(link_);
    OpenWhenServed();
    ExpectReadings(kEngineSimFixedReadings, FetchReadingsSim(), "before the stop");
    EXPECT_EQ(sim.Stop(), 0);
  }
  ExpectReadings(EngineReadings{}, FetchReadingsSim(), "while stopped");
  EngineSim again(link_);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  EngineReadings readings;
  while (readings.Torque1 == 0 && std::chrono::steady_clock::now() < deadline) {
    readings = FetchReadingsSim();
    std::this_thread::sleep_for(10ms);
  }
  ExpectReadings(kEngineSimFixedReadings, readings, "after the restart");
  LinkResult result = LinkResult::Ok;
  EXPECT_FALSE(LinkOpen(0, result)) << "the link stayed open throughout";
  EXPECT_EQ(result, LinkResult::Open);
}

TEST_F(SimLink, ReadsBeyondTheBlockFailWithTheSizeCode) {
  EngineSim sim(link_);
  OpenWhenServed();
  std::vector<std::byte> large(kBlockLimit);
  LinkResult result = LinkResult::Ok;
  const auto largest = static_cast<std::uint32_t>(kBlockLimit - kRead32HeaderSize - kTerminatorSize);
  EXPECT_FALSE(LinkRead(0, largest + 1, large.data(), result));
  EXPECT_EQ(result, LinkResult::Size);
  ASSERT_TRUE(LinkRead(0x2028, largest, large.data(), result));
  EXPECT_FALSE(LinkRead(0x2028, 8, large.data(), result)) << "nothing fits after a full block";
  EXPECT_EQ(result, LinkResult::Size);
  ASSERT_TRUE(LinkProcess(result)) << static_cast<int>(result);
  double torque = 0;
  std::memcpy(&torque, large.data(), 8);
  EXPECT_EQ(torque, kEngineSimFixedReadings.Torque1) << "a large read answered from its offset on";
}

// A block of one Torque1 read in the given form, as a client of that kind
// builds it; returns its length, terminator included.
std::size_t PutTorqueRead(std::span<std::byte> area, RecordId id) {
  const std::size_t header = id == RecordId::Read64 ? kRead64HeaderSize : kRead32HeaderSize;
  const std::size_t bytes = header + kEngineValueSize + kTerminatorSize;
  std::fill(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(bytes), std::byte{0});
  PutU32(area.data(), static_cast<std::uint32_t>(id));
  PutU32(area.data() + 4, kEngineFields[0].offset);
  PutU32(area.data() + 8, kEngineValueSize);
  return bytes;
}

// engine-sim --records 32 stands in for the servers that know only the
// 32-bit read: it refuses a 64-bit one, and the panel works with it.
TEST_F(SimLink, ServerOfThe32BitFormRefusesA64BitReadAndServesThePanel) {
  struct Case {
    std::vector<std::string> args;
    RecordId id;
    bool served;
  };
  const Case cases[] = {
      {{}, RecordId::Read64, true},
      {{}, RecordId::Read32, true},
      {{"--records", "32"}, RecordId::Read64, false},
      {{"--records", "32"}, RecordId::Read32, true},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.args.empty() ? "engine-sim" : "engine-sim --records 32") +
                             (c.id == RecordId::Read64 ? ", 64-bit read" : ", 32-bit read");
    SCOPED_TRACE(what);
    EngineSim sim(link_, c.args);
    {
      LinkTransport transport;
      const auto deadline = std::chrono::steady_clock::now() + 5s;
      while (transport.Connect() != LinkResult::Ok && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
      }
      ASSERT_TRUE(transport.Connected());
      const std::size_t bytes = PutTorqueRead(transport.Area(), c.id);
      const LinkResult exchanged = transport.Exchange(bytes);
      EXPECT_EQ(exchanged, c.served ? LinkResult::Ok : LinkResult::Data);
      if (c.served && exchanged == LinkResult::Ok) {
        const std::size_t header = c.id == RecordId::Read64 ? kRead64HeaderSize : kRead32HeaderSize;
        double torque = 0;
        std::memcpy(&torque, transport.Reply().data() + header, sizeof torque);
        EXPECT_EQ(torque, kEngineSimFixedReadings.Torque1);
      }
    }
    OpenWhenServed();
    ExpectReadings(kEngineSimFixedReadings, FetchReadingsSim(), "through the panel's link");
    LinkClose();
  }
}

}  // namespace
}  // namespace panel
