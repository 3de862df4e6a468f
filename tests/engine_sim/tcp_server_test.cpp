// engine-sim's data server on a real loopback port, against clients that ask
// more than they read or stop asking in the middle, and a device on its own
// loopback address that holds all the connections it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <string>

#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/loopback.h"
#include "tests/support/set_source.h"
#include "engine_sim/serve/tcp_server.h"

namespace engine_sim {
namespace {

using panel::test::OwnedSocket;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string kRequest("8232,8,2\0", 9);
const std::string kReply("0.5\0", 4);

// A data client from the loopback address from.
class DataClient {
 public:
  DataClient(std::uint16_t port, const char* from) : socket_(panel::test::NewTcpHandle()) {
    sockaddr_in source = panel::test::LoopbackAddress(0);
    source.sin_addr.s_addr = inet_addr(from);
    EXPECT_EQ(bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source), 0)
        << "bind to " << from << ", WinSock error " << WSAGetLastError();
    const sockaddr_in address = panel::test::LoopbackAddress(port);
    EXPECT_EQ(connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << "connect from " << from << ", WinSock error " << WSAGetLastError();
  }

  void Send(const std::string& bytes) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const int sent = send(socket_.Get(), rest.data(), static_cast<int>(rest.size()), 0);
      if (sent <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  // Sends no more: the server sees the end of the stream.
  void HalfClose() { shutdown(socket_.Get(), SD_SEND); }

  // What came until the server closed, or wait ran out (closed false then).
  std::string ReadUntilClosed(milliseconds wait, bool& closed) {
    const auto deadline = Clock::now() + wait;
    std::string got;
    closed = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0) return got;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_.Get(), &readable);
      timeval timeout{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
      if (select(static_cast<int>(socket_.Get() + 1), &readable, nullptr, nullptr, &timeout) <= 0) return got;
      char chunk[4096];
      const int n = recv(socket_.Get(), chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed = true;
        return got;
      }
      got.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // One reply to one request, within wait; nothing when none came whole.
  std::optional<std::string> Ask(milliseconds wait) {
    Send(kRequest);
    const auto deadline = Clock::now() + wait;
    std::string got;
    while (got.find('\0') == std::string::npos && Clock::now() < deadline) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_.Get(), &readable);
      timeval timeout{0, 20000};
      if (select(static_cast<int>(socket_.Get() + 1), &readable, nullptr, nullptr, &timeout) <= 0) continue;
      char chunk[64];
      const int n = recv(socket_.Get(), chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    if (got.find('\0') == std::string::npos) return std::nullopt;
    return got;
  }

 private:
  OwnedSocket socket_;
};

std::string Times(const std::string& text, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += text;
  return all;
}

class TcpServerTest : public testing::Test {
 protected:
  void SetUp() override {
    panel::StartWinSock();
    panel::EngineReadings readings;
    readings.Torque1 = 0.5;
    source_.Set(readings);
    std::string error;
    server_ = TcpServer::Listen({}, '.', source_, error);
    ASSERT_TRUE(server_) << error;
    server_->Start();
    port_ = server_->Port();
  }

  panel::test::SetSource source_;
  std::unique_ptr<TcpServer> server_;
  std::uint16_t port_ = 0;
};

// Every request read before a bad one, or before the client stopped
// sending, gets its reply before the connection closes, however many wait
// behind the replies the client has not taken yet.
TEST_F(TcpServerTest, RepliesOwedAreSentBeforeTheClose) {
  const struct {
    const char* what;
    std::string bytes;
    bool halfClose;
    std::size_t replies;
  } cases[] = {
      {"a request and a bad one in one write", kRequest + std::string("garbage\0", 8), false, 1},
      {"a request and 64 bytes without a zero byte", kRequest + std::string(kRequestLimit, '1'), false, 1},
      {"40 requests, then the end", Times(kRequest, 40), true, 40},
      {"1000 requests, then the end", Times(kRequest, 1000), true, 1000},
      {"3 requests and half of one, then the end", Times(kRequest, 3) + "8232,", true, 3},
      {"1000 requests and a bad one", Times(kRequest, 1000) + std::string("8232\0", 5), false, 1000},
  };
  for (const auto& c : cases) {
    DataClient client(port_, "127.0.0.1");
    client.Send(c.bytes);
    if (c.halfClose) client.HalfClose();
    bool closed = false;
    const std::string got = client.ReadUntilClosed(milliseconds(5000), closed);
    EXPECT_TRUE(closed) << c.what << ": still open after 5 s";
    EXPECT_EQ(std::ranges::count(got, '\0'), static_cast<std::ptrdiff_t>(c.replies)) << c.what;
    EXPECT_EQ(got, Times(kReply, c.replies)) << c.what;
  }
}

// One device holding all the connections it can leaves the others served
// at once; a device beyond its share is refused at once, not left waiting.
TEST_F(TcpServerTest, OneDeviceHoldsItsShareAndNoMore) {
  std::list<DataClient> held;
  for (std::size_t i = 0; i < kMostConnectionsPerAddress; ++i) {
    DataClient& client = held.emplace_back(port_, "127.0.0.2");
    ASSERT_TRUE(client.Ask(milliseconds(2000))) << "connection " << i + 1 << " of the device's share";
  }
  const struct {
    const char* from;
    bool answered;
  } cases[] = {
      {"127.0.0.2", false},  // beyond its share
      {"127.0.0.1", true},   // the user's panel
      {"127.0.0.3", true},   // another device
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    DataClient client(port_, c.from);
    const auto reply = client.Ask(milliseconds(1000));
    if (c.answered) {
      EXPECT_EQ(reply, kReply) << c.from;
    } else {
      EXPECT_FALSE(reply) << c.from << " got a reply beyond its share";
    }
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << c.from << ": answered or refused at once";
  }
  // A place the device gives up is its own again.
  held.pop_front();
  const auto deadline = Clock::now() + milliseconds(2000);
  bool again = false;
  while (!again && Clock::now() < deadline) again = DataClient(port_, "127.0.0.2").Ask(milliseconds(500)).has_value();
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace engine_sim
