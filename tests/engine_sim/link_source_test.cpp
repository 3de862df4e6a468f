// engine-sim as the data server of the simulator on its PC: the values it
// reads through the link client, at most one exchange of the ten engine
// readings per refresh interval, other offsets read on request, and zeros
// while no simulator runs.
#include "engine_sim/sources/link_source.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/sim_offsets.h"
#include "tests/support/engine_sim_process.h"
#include "tests/support/environment.h"
#include "engine_sim/serve/sim_values.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;
using panel::test::kEngineSimFixedReadings;

std::array<std::byte, 8> BytesOf(std::uint64_t value) {
  std::array<std::byte, 8> bytes;
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::byte>(value >> (8 * i));
  return bytes;
}

TEST(DecodeSimulatorValue, SizesAndTypes) {
  const struct {
    std::uint64_t raw;
    std::uint32_t size;
    std::uint32_t type;
    double expected;
  } cases[] = {
      {std::bit_cast<std::uint64_t>(96.5), 8, 2, 96.5},
      {std::bit_cast<std::uint32_t>(0.25f), 4, 2, 0.25},
      {0x1234, 2, 2, 0},                      // no two-byte floating point
      {0xFFFF, 2, 1, -1},                     // signed
      {0xFFFF, 2, 0, 65535},                  // unsigned
      {0x80, 1, 1, -128},
      {0xFFFFFFFFFFFFFFFFull, 8, 1, -1},
      {0x40000000FADE000Cull, 4, 0, 4208853004.0},  // only the first four bytes
      {0x1234, 0, 0, 0},
      {0x1234, 9, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeSimulatorValue(BytesOf(c.raw), c.size, c.type), c.expected)
        << "raw " << std::hex << c.raw << std::dec << " size " << c.size << " type " << c.type;
  }
}

class LinkSourceTest : public panel::test::OwnLinkTest {
 protected:
  double Ask(LinkSource& values, const panel::EngineField& field) {
    return values.Value(ValueRequest{field.offset, 8, 2});
  }

  // Asks until the simulator's value arrives, a second of the test's clock
  // at a time (the link is tried again once a second while closed).
  bool AskUntilServed(LinkSource& values) {
    for (int i = 0; i < 250; ++i) {
      if (Ask(values, panel::kEngineFields[0]) == kEngineSimFixedReadings.Torque1) return true;
      now_ += kOpenRetryInterval;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  LinkSource::Clock::time_point now_ = LinkSource::Clock::now();
  std::function<LinkSource::Clock::time_point()> clock_ = [this] { return now_; };
};

// The simulator's module here takes only 32-bit reads, as the older ones do.
TEST_F(LinkSourceTest, ServesTheSimulatorsReadingsAndOtherOffsets) {
  panel::test::EngineSimProcess sim(link_, {"--records", "32"});
  LinkSource values(clock_);
  ASSERT_TRUE(AskUntilServed(values));
  for (const panel::EngineField& field : panel::kEngineFields) {
    EXPECT_EQ(Ask(values, field), kEngineSimFixedReadings.*field.field) << field.name;
  }
  EXPECT_EQ(values.Value(ValueRequest{panel::kModuleVersionOffset, 4, 0}), kServedModuleVersion)
      << "another offset, read on request";
  EXPECT_EQ(values.Value(ValueRequest{panel::kEngineFields[0].offset, 4, 0}), 0)
      << "the low half of Torque1's double, as an integer";
}

TEST_F(LinkSourceTest, EngineReadingsTakeOneExchangePerRefreshInterval) {
  panel::test::EngineSimProcess sim(link_);
  LinkSource values(clock_);
  ASSERT_TRUE(AskUntilServed(values));
  const std::uint64_t before = sim.ExchangesSoFar();
  now_ += kRefreshInterval;
  for (int panel = 0; panel < 50; ++panel) {
    for (const panel::EngineField& field : panel::kEngineFields) Ask(values, field);
  }
  now_ += kRefreshInterval - 1ms;
  for (const panel::EngineField& field : panel::kEngineFields) Ask(values, field);
  EXPECT_EQ(sim.ExchangesSoFar() - before, 1u) << "500 requests within one interval";
  now_ += 1ms;
  Ask(values, panel::kEngineFields[3]);
  values.Value(ValueRequest{panel::kModuleVersionOffset, 4, 0});
  EXPECT_EQ(sim.ExchangesSoFar() - before, 3u) << "a new interval, then another offset";
}

TEST_F(LinkSourceTest, TheAircraftsTitleInAnExchangeOfItsOwnOnceASecond) {
  panel::test::EngineSimProcess sim(link_, {"--title", "Beechcraft King Air 350i"});
  LinkSource values(clock_);
  ASSERT_TRUE(AskUntilServed(values));
  now_ += kTitleInterval;
  const std::uint64_t before = sim.ExchangesSoFar();
  EXPECT_EQ(values.Aircraft(), (panel::AircraftIdentity{"Beechcraft King Air 350i", "", ""}));
  EXPECT_EQ(values.AircraftTitle(), "Beechcraft King Air 350i");
  EXPECT_EQ(sim.ExchangesSoFar() - before, 1u) << "once within the interval";
  now_ += kTitleInterval;
  values.Aircraft();
  EXPECT_EQ(sim.ExchangesSoFar() - before, 2u) << "again a second later";
}

TEST_F(LinkSourceTest, ZerosWithoutASimulatorUntilOneStarts) {
  LinkSource values(clock_);
  for (const panel::EngineField& field : panel::kEngineFields) EXPECT_EQ(Ask(values, field), 0) << field.name;
  EXPECT_EQ(values.Value(ValueRequest{panel::kModuleVersionOffset, 4, 0}), 0);
  {
    panel::test::EngineSimProcess sim(link_);
    ASSERT_TRUE(AskUntilServed(values));
    EXPECT_EQ(sim.Stop(), 0);
  }
  now_ += kRefreshInterval;
  EXPECT_EQ(Ask(values, panel::kEngineFields[0]), 0) << "the simulator stopped";
  panel::test::EngineSimProcess again(link_);
  EXPECT_TRUE(AskUntilServed(values)) << "the simulator started again";
}

}  // namespace
}  // namespace engine_sim
