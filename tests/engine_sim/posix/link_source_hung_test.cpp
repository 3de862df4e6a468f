// engine-sim --source link against a simulator that stops answering: the
// data server answers at once with zeros until the retry time, then takes
// the values again from a simulator that answers again.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "data/link_block.h"
#include "data/sim_offsets.h"
#include "data/unix_socket.h"
#include "tests/support/engine_sim_process.h"
#include "engine_sim/serve/sim_values.h"
#include "engine_sim/sources/link_source.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;
using panel::test::kEngineSimFixedReadings;

// A link server on name serving kEngineSimFixedReadings while answering is
// set, and taking blocks without a word while it is not (a hung simulator).
class SwitchableLinkServer {
 public:
  explicit SwitchableLinkServer(const std::string& name)
      : listener_(panel::ListenAbstract(name)), values_(kEngineSimFixedReadings), thread_([this] { Serve(); }) {}
  ~SwitchableLinkServer() {
    stop_ = true;
    thread_.join();
  }
  std::atomic<bool> answering{true};

 private:
  void Serve() {
    std::vector<panel::FileDescriptor> clients;
    while (!stop_) {
      // Non-blocking, as the listener: a blocking read of a client with nothing
      // to say would hold this thread, and the destructor's join, for good.
      panel::FileDescriptor client(accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (client.Valid()) clients.push_back(std::move(client));
      for (panel::FileDescriptor& c : clients) Answer(c.Get());
      std::this_thread::sleep_for(1ms);
    }
  }

  void Answer(int fd) {
    std::array<std::byte, 4> prefix;
    if (panel::ReceiveAll(fd, prefix, std::chrono::steady_clock::now() + 1ms) != panel::IoStatus::Done) return;
    std::vector<std::byte> framed(prefix.begin(), prefix.end());
    framed.resize(4 + panel::GetU32(prefix.data()));
    panel::ReceiveAll(fd, std::span(framed).subspan(4), std::chrono::steady_clock::now() + 1s);
    // Looked at once the request is in: the test sets it before it asks, so
    // each request gets what the setting said when it was sent.
    if (!answering) return;
    if (!panel::ServeBlock(std::span(framed).subspan(4), values_, panel::ReadForms::Both)) return;
    panel::SendAll(fd, framed, std::chrono::steady_clock::now() + 1s);
  }

  panel::FileDescriptor listener_;
  SimValues values_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class LinkSourceHungTest : public panel::test::OwnLinkTest {
 protected:
  LinkSource::Clock::time_point now_ = LinkSource::Clock::now();
  LinkSource values_{[this] { return now_; }};
};

TEST_F(LinkSourceHungTest, ZerosAtOnceAfterAFailureUntilTheRetryTime) {
  SwitchableLinkServer simulator(link_);
  const auto ask = [this](std::uint32_t offset, std::uint32_t size) {
    const auto start = std::chrono::steady_clock::now();
    const double value = values_.Value(ValueRequest{offset, size, 2});
    return std::pair{value, std::chrono::steady_clock::now() - start};
  };
  const std::uint32_t torque = panel::kEngineFields[0].offset;
  ASSERT_EQ(ask(torque, 8).first, kEngineSimFixedReadings.Torque1);

  simulator.answering = false;
  now_ += kRefreshInterval;
  EXPECT_EQ(ask(torque, 8).first, 0) << "the failed exchange";
  const LinkSource::Clock::time_point failed = now_;
  // Every engine reading and another offset, refresh interval after refresh
  // interval, short of the retry time.
  for (int step = 0; now_ + kRefreshInterval - failed < kOpenRetryInterval; ++step) {
    now_ += kRefreshInterval;
    for (const panel::EngineField& field : panel::kEngineFields) {
      const auto [value, took] = ask(field.offset, 8);
      EXPECT_EQ(value, 0) << field.name << " at step " << step;
      ASSERT_LT(took, 100ms) << field.name << " at step " << step;
    }
    const auto [other, took] = ask(panel::kModuleVersionOffset, 4);
    EXPECT_EQ(other, 0);
    ASSERT_LT(took, 100ms) << "another offset at step " << step;
  }

  simulator.answering = true;
  now_ += kOpenRetryInterval;
  EXPECT_EQ(ask(torque, 8).first, kEngineSimFixedReadings.Torque1) << "the simulator answers again";
}

}  // namespace
}  // namespace engine_sim
