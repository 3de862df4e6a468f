// The TCP block client against real loopback servers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/NxDataExchange_0.h"
#include "tests/net/host_faults.h"
#include "tests/net/net_fixture.h"

namespace panel::test {
namespace {

using Clock = std::chrono::steady_clock;

// A client with its events recorded, and a loopback server for it.
class BlockClient : public NetTest {
 protected:
  void SetUp() override {
    client->OnDisconnect = [this](TNxIpSocket& sender) { disconnects.push_back(&sender); };
    client->SetOnError([this](const std::string& text) { reports.push_back(text); });
  }

  ServerPeer Connected() {
    client->SetPort(listener.PortText());
    client->SetAddress("127.0.0.1");
    EXPECT_TRUE(client->Connect());
    return listener.Accept();
  }

  // The bytes of one ReceiveBlock.
  std::string Received(std::int32_t waitSeconds) {
    const std::uint8_t* block = nullptr;
    std::int32_t length = -1;
    if (!client->ReceiveBlock(block, length, waitSeconds)) return {};
    return std::string(block, block + length);
  }

  LoopbackListener listener;
  std::unique_ptr<TNxTcpBlockClient> client = std::make_unique<TNxTcpBlockClient>();
  std::vector<TNxIpSocket*> disconnects;
  std::vector<std::string> reports;
};

TEST_F(BlockClient, ConnectNeedsAddressAndPort) {
  const struct {
    const char* address;  // null: never set
    const char* port;
    const char* raised;
  } cases[] = {
      {nullptr, nullptr, "Server-address not set."},
      {nullptr, "8000", "Server-address not set."},
      {"127.0.0.1", nullptr, "Server-port not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("address ") + (c.address ? c.address : "unset") + ", port " +
                 (c.port ? c.port : "unset"));
    TNxTcpBlockClient fresh;
    if (c.address != nullptr) fresh.SetAddress(c.address);
    if (c.port != nullptr) fresh.SetPort(c.port);
    try {
      fresh.Connect();
      ADD_FAILURE() << "Connect did not raise";
    } catch (const ENxSocketError& e) {
      EXPECT_EQ(std::string(e.what()), c.raised);
    }
    EXPECT_FALSE(fresh.Connected());
  }
}

TEST_F(BlockClient, NoSocketFromTheSystemRaisesInvalidSocketReturned) {
  if (const char* why = NoNewSockets::Cannot()) GTEST_SKIP() << why;
  client->SetAddress("127.0.0.1");
  client->SetPort(listener.PortText());
  std::string raised = "(nothing raised)";
  {
    NoNewSockets refusing;
    try {
      client->Connect();
    } catch (const ENxSocketError& e) {
      raised = e.what();
    }
  }
  EXPECT_EQ(raised, "Invalid socket returned, message: " + WinSockErrorText(NoNewSockets::Code()));
  EXPECT_FALSE(client->Connected());
  // Windows closes every socket when WinSock is cleaned up: a new listener.
  LoopbackListener after;
  client->SetPort(after.PortText());
  EXPECT_TRUE(client->Connect()) << "connects once the system gives sockets again";
}

TEST_F(BlockClient, ConnectsOnceAndAnswersWithThePeer) {
  EXPECT_EQ(client->GetAddress(), "<unknown>");
  EXPECT_EQ(client->GetPort(), "<unset>");
  ServerPeer peer = Connected();
  EXPECT_TRUE(client->Connected());
  EXPECT_EQ(client->GetAddress(), "127.0.0.1");
  EXPECT_EQ(client->GetPort(), listener.PortText());
  EXPECT_TRUE(client->Connect());
  EXPECT_FALSE(listener.HasPendingConnection()) << "a second Connect opened a second connection";
}

TEST_F(BlockClient, RefusedConnectLeavesTheClientUnconnected) {
  const RefusingPort refusing;
  client->SetAddress("127.0.0.1");
  client->SetPort(refusing.PortText());
  EXPECT_FALSE(client->Connect());
  EXPECT_FALSE(client->Connected());
  EXPECT_TRUE(disconnects.empty()) << "the handle is closed without an event";
}

TEST_F(BlockClient, SendTextAddsOneZeroByte) {
  ServerPeer peer = Connected();
  const struct {
    const char* text;
    std::string wire;
  } cases[] = {
      {"8232,8,2", std::string("8232,8,2\0", 9)},
      {"", std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_TRUE(client->SendText(c.text));
    EXPECT_EQ(peer.ReadExactly(c.wire.size()), c.wire);
  }
}

TEST_F(BlockClient, WaitingRepliesComeBackAsOneBlock) {
  ServerPeer peer = Connected();
  peer.SendAll(std::string("12.5\0", 5));
  peer.SendAll(std::string("-7\0", 3));
  EXPECT_EQ(Received(5), std::string("12.5\0-7\0", 8));
  EXPECT_TRUE(client->Connected());
}

TEST_F(BlockClient, ReceiveBlockWithoutDataWaitsAndStaysConnected) {
  ServerPeer peer = Connected();
  const std::uint8_t* block = reinterpret_cast<const std::uint8_t*>("stale");
  std::int32_t length = -1;
  const auto start = Clock::now();
  EXPECT_FALSE(client->ReceiveBlock(block, length, 2));
  const double seconds = SecondsSince(start);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_GT(seconds, 1.8);
  EXPECT_LT(seconds, 6.0);
  EXPECT_TRUE(client->Connected());
}

TEST_F(BlockClient, PeerCloseDisconnectsThenReceiveRaises) {
  ServerPeer peer = Connected();
  peer.Close();
  EXPECT_EQ(Received(5), "");
  EXPECT_FALSE(client->Connected());
  EXPECT_EQ(disconnects.size(), 1u) << "the socket's OnDisconnect reaches the client's";
  try {
    Received(5);
    ADD_FAILURE() << "ReceiveBlock without a connection did not raise";
  } catch (const ENxSocketError& e) {
    EXPECT_EQ(std::string(e.what()), "No connection established");
  }
  // Address and port stay: the client can connect anew.
  EXPECT_TRUE(client->Connect());
  ServerPeer again = listener.Accept();
  again.SendAll(std::string("1\0", 2));
  EXPECT_EQ(Received(5), std::string("1\0", 2));
}

TEST_F(BlockClient, FailedSendIsReportedToTheErrorHandler) {
  ServerPeer peer = Connected();
  peer.Reset();
  ASSERT_TRUE(client->GetOnError()) << "GetOnError gives the handler set";
  // The reset may need a moment to arrive; each failed send disconnects.
  for (int i = 0; i < 50 && client->Connected(); ++i) {
    if (client->SendText("8232,8,2")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(client->Connected());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "TcpSend went wrong, Message: Connection reset by peer");
  EXPECT_EQ(disconnects.size(), 1u);
}

TEST_F(BlockClient, FreeingTheClientClosesTheConnection) {
  ServerPeer peer = Connected();
  client.reset();
  EXPECT_TRUE(peer.SeesEndOfStream());
  EXPECT_TRUE(disconnects.empty());
}

TEST_F(BlockClient, MegabyteToASlowReaderArrivesWhole) {
  LoopbackListener slow(8192);
  client->SetAddress("127.0.0.1");
  client->SetPort(slow.PortText());
  ASSERT_TRUE(client->Connect());
  ServerPeer peer = slow.Accept();
  const std::string bytes = PatternBytes(1 << 20);
  // A reader far slower than the sender, behind a small receive buffer.
  SlowReader reader(peer, bytes.size(), 4096, std::chrono::milliseconds(2));
  EXPECT_TRUE(client->SendBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  const std::string arrived = reader.Finish();
  EXPECT_EQ(arrived.size(), bytes.size());
  EXPECT_TRUE(arrived == bytes) << "the bytes arrived altered or out of order";
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace panel::test
