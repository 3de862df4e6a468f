// The Linux link client against servers that misbehave: one that takes the
// exchange and never answers, and ones whose answer does not fit the request.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "data/link_block.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/sim_offsets.h"
#include "data/unix_socket.h"
#include "tests/support/environment.h"

namespace panel {
namespace {

using namespace std::chrono_literals;

// A listener on a test's own link name. Each connection's requests get the
// answer `respond` makes of them (nothing at all when it returns nothing).
class FakeServer {
 public:
  using Responder = std::function<std::optional<std::vector<std::byte>>(const std::vector<std::byte>&)>;

  explicit FakeServer(Responder respond)
      : name_("engine-panel-fake-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
        listener_(ListenAbstract(name_)),
        respond_(std::move(respond)),
        thread_([this] { Serve(); }) {
    test::SetEnvironment(kLinkEndpointVariable, name_);
  }
  ~FakeServer() {
    stop_ = true;
    thread_.join();
    test::SetEnvironment(kLinkEndpointVariable, "");
  }

 private:
  void Serve() {
    std::vector<FileDescriptor> clients;
    while (!stop_) {
      // Non-blocking, as the listener: a blocking read of a client with nothing
      // to say would hold this thread, and the destructor's join, for good.
      FileDescriptor client(accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (client.Valid()) clients.push_back(std::move(client));
      for (FileDescriptor& c : clients) {
        std::array<std::byte, 4> prefix;
        if (ReceiveAll(c.Get(), prefix, std::chrono::steady_clock::now() + 5ms) != IoStatus::Done) continue;
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= std::to_integer<std::uint32_t>(prefix[i]) << (8 * i);
        std::vector<std::byte> block(length);
        ReceiveAll(c.Get(), block, std::chrono::steady_clock::now() + 1s);
        if (const auto answer = respond_(block)) {
          SendAll(c.Get(), *answer, std::chrono::steady_clock::now() + 1s);
        }
      }
      std::this_thread::sleep_for(1ms);
    }
  }

  std::string name_;
  FileDescriptor listener_;
  Responder respond_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::vector<std::byte> Framed(const std::vector<std::byte>& block) {
  const auto length = static_cast<std::uint32_t>(block.size());
  std::vector<std::byte> framed(4 + block.size());
  for (int i = 0; i < 4; ++i) framed[i] = static_cast<std::byte>(length >> (8 * i));
  for (std::size_t i = 0; i < block.size(); ++i) framed[4 + i] = block[i];
  return framed;
}

// Answers the handshake as a simulator would (the block is served in place).
std::vector<std::byte> HandshakeAnswer(std::vector<std::byte> block) {
  constexpr std::size_t kHeader = kRead32HeaderSize;
  for (std::size_t at = 0; at + kHeader + 4 <= block.size() && block[at] == std::byte{1}; at += kHeader + 4) {
    const std::uint32_t value = block[at + 4] == std::byte{0x04} ? 0x40000000u : 0xFADE000Cu;
    for (int i = 0; i < 4; ++i) block[at + kHeader + i] = static_cast<std::byte>(value >> (8 * i));
  }
  return Framed(std::move(block));
}

bool IsHandshake(const std::vector<std::byte>& block) {
  return block.size() > 4 && block[4] == std::byte{0x04} && block[5] == std::byte{0x33};
}

TEST(LinkServerFaults, ServerThatNeverAnswersCostsOneExchangeAtMostTheBound) {
  FakeServer server([](const std::vector<std::byte>& block) -> std::optional<std::vector<std::byte>> {
    if (IsHandshake(block)) return HandshakeAnswer(block);
    return std::nullopt;
  });
  LinkResult result = LinkResult::NoFs;
  ASSERT_TRUE(LinkOpen(0, result)) << static_cast<int>(result);
  double torque = -1;
  LinkRead(kEngineFields[0].offset, 8, &torque, result);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LinkProcess(result));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result, LinkResult::Timeout);
  EXPECT_GE(took, 1900ms);
  EXPECT_LE(took, 2300ms) << "took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_EQ(torque, -1) << "no destination written";
  LinkClose();
}

TEST(LinkServerFaults, AnswersThatDoNotFitTheRequestWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::byte> (*answer)(std::vector<std::byte>);
  };
  const Case cases[] = {
      {"refused (length 0)", [](std::vector<std::byte>) { return Framed({}); }},
      {"longer block", [](std::vector<std::byte> b) { b.resize(b.size() + 8); return Framed(b); }},
      {"shorter block", [](std::vector<std::byte> b) { b.resize(b.size() - 8); return Framed(b); }},
      {"another offset", [](std::vector<std::byte> b) { b[4] = std::byte{0x30}; return Framed(b); }},
      {"another size", [](std::vector<std::byte> b) { b[8] = std::byte{4}; return Framed(b); }},
  };
  for (const Case& c : cases) {
    FakeServer server([&c](const std::vector<std::byte>& block) -> std::optional<std::vector<std::byte>> {
      if (IsHandshake(block)) return HandshakeAnswer(block);
      std::vector<std::byte> filled = block;
      constexpr std::size_t kReply = kRead32HeaderSize;
      if (filled.size() < kReply + 8) return std::nullopt;
      std::fill(filled.begin() + kReply, filled.begin() + kReply + 8, std::byte{0x3F});
      return c.answer(filled);
    });
    LinkResult result = LinkResult::NoFs;
    ASSERT_TRUE(LinkOpen(0, result)) << c.name;
    double torque = -1;
    LinkRead(kEngineFields[0].offset, 8, &torque, result);
    EXPECT_FALSE(LinkProcess(result)) << c.name;
    EXPECT_EQ(result, LinkResult::Data) << c.name;
    EXPECT_EQ(torque, -1) << c.name << ": no destination written";
    LinkClose();
  }
}

}  // namespace
}  // namespace panel
