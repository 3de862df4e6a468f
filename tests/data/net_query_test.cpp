// Network mode's value query against real servers on 127.0.0.1: the test's
// own loopback server where the bytes on the wire matter, engine-sim's data
// server where both ends meet.
#include "data/net_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "data/reply_text.h"
#include "runtime/exceptions.h"
#include "tests/data/net_query_fixture.h"
#include "tests/net/host_faults.h"
#include "tests/net/probe_socket.h"

namespace panel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Distinct values, one per field, exact in binary.
const EngineReadings kValues{0.5, 0.625, 0.75, 0.875, 2000.5, 2100.25, 61.5, 40.25, 62.75, 41.5};
constexpr const char* kFixedValues =
    "Torque1=0.5,Torque2=0.625,PropRPM1=0.75,PropRPM2=0.875,ITT1=2000.5,ITT2=2100.25,"
    "NH1=61.5,NL1=40.25,NH2=62.75,NL2=41.5";

std::size_t BytesWaiting(const ServerPeer& peer) {
  u_long waiting = 0;
  EXPECT_EQ(ioctlsocket(peer.Handle(), FIONREAD, &waiting), 0);
  return waiting;
}

void ExpectReadings(const EngineReadings& expected, const EngineReadings& actual, const std::string& when) {
  for (const EngineField& field : kEngineFields) {
    EXPECT_EQ(actual.*field.field, expected.*field.field) << field.name << " " << when;
  }
}

TEST_F(NetQueryTest, TorqueOnesRequestIsExactlyItsNineBytes) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    EXPECT_EQ(peer.ReadExactly(9), std::string("\x38\x32\x33\x32\x2C\x38\x2C\x32\x00", 9));
    peer.SendAll(Reply("1"));
  });
  EXPECT_EQ(QueryRemoteValue(kEngineFields[0].offset, "8"), 1.0);
}

TEST_F(NetQueryTest, AFrameAsksTheTenValuesInOrderEachAfterThePreviousReply) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    for (const EngineField& field : kEngineFields) {
      EXPECT_EQ(peer.ReadExactly(RequestBytes(field).size()), RequestBytes(field)) << field.name;
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(BytesWaiting(peer), 0u) << "asked ahead of the reply to " << field.name;
      peer.SendAll(Reply(std::to_string(kValues.*field.field)));
    }
  });
  ExpectReadings(kValues, FetchReadingsNet(), "in the frame");
}

TEST_F(NetQueryTest, RepliesWithBlanksSignAndExponentConvert) {
  ServerPeer peer = ConnectToListener();
  const struct {
    const char* reply;
    double value;
  } cases[] = {{"  -1.5E2  ", -150.0}, {"+2.5e-1", 0.25}, {"\t7 ", 7.0}, {"1e3", 1000.0}};
  std::jthread server([&] {
    for (const auto& c : cases) {
      peer.ReadExactly(9);
      peer.SendAll(Reply(c.reply));
    }
  });
  for (const auto& c : cases) EXPECT_EQ(QueryRemoteValue(8232, "8"), c.value) << "reply \"" << c.reply << "\"";
}

TEST_F(NetQueryTest, AReplyWithAnotherCharacterIsAConversionError) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    peer.ReadExactly(9);
    peer.SendAll(Reply("85.3 kg"));
  });
  EXPECT_EQ(QueryErrorMessage<EConvertError>(), "'85.3 kg' is not a valid floating point value");
}

TEST_F(NetQueryTest, AReplySplitInTwoWritesLandsInItsFieldAndSoDoesEveryLaterOne) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    for (const EngineField& field : kEngineFields) {
      peer.ReadExactly(RequestBytes(field).size());
      const std::string reply = Reply(std::to_string(kValues.*field.field));
      peer.SendAll(reply.substr(0, 2));
      std::this_thread::sleep_for(50ms);
      peer.SendAll(reply.substr(2));
    }
  });
  ExpectReadings(kValues, FetchReadingsNet(), "with every reply split");
}

TEST_F(NetQueryTest, BytesAfterTheZeroByteAreIgnored) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    peer.ReadExactly(9);
    peer.SendAll(Reply("85.3") + "12" + Reply("99"));
    peer.ReadExactly(9);
    peer.SendAll(Reply("4"));
  });
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 85.3);
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 4.0) << "the next reply is read afresh";
}

TEST_F(NetQueryTest, AServerThatAnswersAfterSixSecondsGivesTheValueInTheSecondFiveSecondWait) {
  auto probe = MakeCounted<ProbeSocket>();
  NetClient = std::make_unique<TNxTcpBlockClient>(probe);
  NetClient->SetPort(listener_.PortText());
  NetClient->SetAddress("127.0.0.1");
  ASSERT_TRUE(NetClient->Connect());
  ServerPeer peer = listener_.Accept();
  std::jthread server([&] {
    peer.ReadExactly(9);
    std::this_thread::sleep_for(6s);
    peer.SendAll(Reply("42.5"));
  });
  const auto start = Clock::now();
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 42.5);
  EXPECT_GE(Clock::now() - start, 6s);
  // Two waits of the query (the first ends empty), then the socket's own
  // one-second look before it reads.
  EXPECT_EQ(probe->readableWaits, (std::vector<std::int32_t>{5, 5, 1}));
}

TEST_F(NetQueryTest, TheServerClosingWhileAQueryWaitsEndsIt) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    peer.ReadExactly(9);
    std::this_thread::sleep_for(100ms);
    peer.Close();
  });
  EXPECT_EQ(QueryErrorMessage<ENxSocketError>(), "No connection established");
}

TEST_F(NetQueryTest, AFailedReadInTheMiddleOfAQueryEndsItAsALostConnection) {
  const HostFault fault = RefusedDatagram();
  if (fault.cannot != nullptr) GTEST_SKIP() << fault.cannot;
  // The request goes out; the read after it fails, with bytes waiting.
  auto socket = MakeCounted<TNxIpSocket>();
  socket->SetHandle(DatagramToAClosedPort(Reply("42.5")));
  NetClient = std::make_unique<TNxTcpBlockClient>(socket);
  std::vector<std::string> reports;
  NetClient->SetOnError([&reports](const std::string& text) { reports.push_back(text); });
  EXPECT_EQ(QueryErrorMessage<Exception>(), "No connection established");
  EXPECT_EQ(reports, (std::vector<std::string>{"TcpRcv went wrong, message: " +
                                               WinSockErrorText(fault.code)}));
  EXPECT_FALSE(NetClient->Connected());
}

TEST_F(NetQueryTest, SixtyFourKiBWithoutAZeroByteIsABadReplyCutShort) {
  ServerPeer peer = ConnectToListener();
  std::jthread server([&] {
    peer.ReadExactly(9);
    peer.SendAll(std::string(kReplyLimit, '9'));
  });
  EXPECT_EQ(QueryErrorMessage<EConvertError>(), "'" + std::string(40, '9') + "...' is not a valid floating point value");
}

TEST_F(NetQueryTest, WithoutAConnectionAFrameSendsNothingGivesZerosAndStillSleeps) {
  ExpectReadings(EngineReadings{}, FetchReadingsNet(), "without a client");

  RefusingPort refusing;
  NetClient = std::make_unique<TNxTcpBlockClient>();
  NetClient->SetPort(refusing.PortText());
  NetClient->SetAddress("127.0.0.1");
  ASSERT_FALSE(NetClient->Connect());
  constexpr int kFrames = 20;
  const auto start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    ExpectReadings(EngineReadings{}, FetchReadingsNet(), "with a client that is not connected");
  }
  EXPECT_GE(Clock::now() - start, kFrames * 1ms) << "each frame sleeps 1 ms";
}

// --- against engine-sim's data server ---------------------------------------

TEST_F(NetQueryTest, EngineSimServesEachValueInItsFieldAndCountsTheRequests) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", "."});
  ConnectNetClient(sim.Port());
  constexpr int kFrames = 50;
  for (int frame = 0; frame < kFrames; ++frame) {
    ExpectReadings(kValues, FetchReadingsNet(), "frame " + std::to_string(frame));
    if (HasFailure()) return;
  }
  EXPECT_EQ(QueryRemoteValue(1234, "8"), 0.0) << "an offset it does not know";
  EXPECT_EQ(sim.RequestsSoFar(), kFrames * kEngineFields.size() + 1);
}

TEST_F(NetQueryTest, EngineSimServesTheAircraftsTitleAndLimitsAsText) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", ".", "--title", "Example Twin Turboprop"});
  ConnectNetClient(sim.Port());
  EXPECT_EQ(FetchAircraftNet(), (SimulatorAircraft{"Example Twin Turboprop", ""}))
      << "--fixed gives no limits, and no shipped profile matches";
  ExpectReadings(kValues, FetchReadingsNet(), "after the texts");
  EXPECT_EQ(sim.RequestsSoFar(), 2 + kEngineFields.size());
  NetClient.reset();
  EXPECT_EQ(FetchAircraftNet(), std::nullopt) << "no connection";
}

TEST_F(NetQueryTest, EngineSimsSplitRepliesComeTogetherInTheirFields) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", ".", "--split-ms", "50"});
  ConnectNetClient(sim.Port());
  ExpectReadings(kValues, FetchReadingsNet(), "with every reply in two writes");
  ExpectReadings(kValues, FetchReadingsNet(), "in the frame after");
}

TEST_F(NetQueryTest, EngineSimClosingAfterItsRepliesEndsTheNextQuery) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", ".", "--close-after", "3"});
  ConnectNetClient(sim.Port());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QueryRemoteValue(8232, "8"), 0.5);
  EXPECT_THROW(QueryRemoteValue(8232, "8"), ENxSocketError);
}

// A second client of the same engine-sim, on a bare socket.
class BareClient {
 public:
  explicit BareClient(const std::string& port) : socket_(NewTcpHandle()) {
    const sockaddr_in address = LoopbackAddress(static_cast<u_short>(std::stoi(port)));
    EXPECT_EQ(connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  void Send(const std::string& bytes) {
    EXPECT_EQ(send(socket_.Get(), bytes.data(), static_cast<int>(bytes.size()), 0), static_cast<int>(bytes.size()));
  }
  // What arrives before the server closes or kPeerWait runs out.
  std::string ReadUntilClosed() {
    ServerPeer reader(std::move(socket_));
    return reader.ReadUntilClosed();
  }
  ServerPeer AsPeer() { return ServerPeer(std::move(socket_)); }

 private:
  OwnedSocket socket_;
};

TEST_F(NetQueryTest, EngineSimServesTwoClientsAtOnceEachWithItsOwnReplies) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", ".", "--delay-ms", "1000"});
  ConnectNetClient(sim.Port());
  BareClient other(sim.Port());
  other.Send("8472,8,2" + std::string(1, '\0'));
  const auto start = Clock::now();
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 0.5) << "Torque1 for the panel";
  ServerPeer otherPeer = other.AsPeer();
  EXPECT_EQ(otherPeer.ReadExactly(5), Reply("41.5")) << "NL2 for the other client";
  // One after the other, the second reply would come two delays late.
  const double seconds = SecondsSince(start);
  EXPECT_GE(seconds, 0.95) << "the delay before each reply";
  EXPECT_LT(seconds, 1.9) << "both delayed replies within one delay of the requests";
}

TEST_F(NetQueryTest, EngineSimClosesOnlyTheConnectionOfABadRequest) {
  EngineSimServer sim({"--fixed", kFixedValues, "--separator", "."});
  ConnectNetClient(sim.Port());
  const std::string bad[] = {"8232;8;2" + std::string(1, '\0'), " 8232,8,2" + std::string(1, '\0'),
                             "8232,8" + std::string(1, '\0'), std::string(65, '8')};
  for (const std::string& request : bad) {
    BareClient other(sim.Port());
    other.Send(request);
    EXPECT_EQ(other.ReadUntilClosed(), "") << "request \"" << request.c_str() << "\" closed without a reply";
    EXPECT_EQ(QueryRemoteValue(8472, "8"), 41.5) << "the panel is still served";
  }
  BareClient withinLimit(sim.Port());
  withinLimit.Send(std::string(64, '8'));
  EXPECT_EQ(QueryRemoteValue(8472, "8"), 41.5);
  withinLimit.Send(",8,2" + std::string(1, '\0'));
  EXPECT_EQ(withinLimit.ReadUntilClosed(), "") << "more than 64 bytes before the zero byte";
}

}  // namespace
}  // namespace panel::test
