// The search for an announced engine-sim: what ZANTOSERVER and ZANTOPORT ask
// for, which announcement answers, and the search itself against a fake
// announcer on 127.0.0.1 (the receiver listening on loopback only), with a
// check of the test's own in place of the connection to engine-sim.
#include "data/server_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lan/ipv4_text.h"
#include "tests/net/loopback.h"
#include "tests/net/net_fixture.h"

namespace panel::test {
namespace {

std::string Describe(const std::optional<ServerSearch>& search) {
  if (!search) return "a host";
  return "name '" + search->name + "'" + (search->portAnnounced ? ", announced port" : ", typed port");
}

TEST(ServerSearch, WhatTheSettingsAskFor) {
  const struct {
    const char* server;
    const char* port;
    const char* expected;
  } cases[] = {
      {"*", "*", "name '', announced port"},
      {"*", "8000", "name '', typed port"},
      {"*SIMPC", "*", "name 'SIMPC', announced port"},
      {"*sim-pc.home", "8000", "name 'sim-pc.home', typed port"},
      {"**", "*", "name '*', announced port"},
      {"*", "**", "name '', typed port"},
      {"192.168.1.20", "8000", "a host"},
      {"192.168.1.20", "*", "a host"},
      {"SIMPC*", "*", "a host"},
      {"", "*", "a host"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(SearchFor(c.server, c.port)), c.expected) << c.server << " " << c.port;
  }
}

TEST(ServerSearch, WhichAnnouncementAnswers) {
  const struct {
    ServerSearch search;
    Announcement announcement;
    bool answers;
  } cases[] = {
      {{"", true}, {8000, 8080, "SIMPC", "1.0.0"}, true},
      {{"simpc", true}, {8000, 0, "SIMPC", "1.0.0"}, true},
      {{"SimPc", false}, {8000, 0, "simpc", "1.0.0"}, true},
      {{"SIMPC", true}, {8000, 0, "SIMPC2", "1.0.0"}, false},
      {{"SIMPC2", true}, {8000, 0, "SIMPC", "1.0.0"}, false},
      {{"", true}, {0, 8080, "SIMPC", "1.0.0"}, false},
      {{"", false}, {0, 8080, "SIMPC", "1.0.0"}, true},
      {{"SIMPC", false}, {0, 8080, "OTHER", "1.0.0"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Answers(c.search, c.announcement), c.answers)
        << "wanted '" << c.search.name << "' from '" << c.announcement.name << "' tcp " << c.announcement.tcpPort;
  }
}

TEST(ServerSearch, WhichAddressesAreAHost) {
  const struct {
    std::uint32_t ip;
    bool host;
  } cases[] = {
      {0x00000000, false},  // 0.0.0.0
      {0x00FFFFFF, false},  // 0.255.255.255
      {0x01000000, true},   // 1.0.0.0
      {0x7F000001, true},   // 127.0.0.1
      {0xC0A80114, true},   // 192.168.1.20
      {0xC0A801FF, true},   // 192.168.1.255: a subnet's broadcast, unknown without the mask
      {0xDFFFFFFF, true},   // 223.255.255.255
      {0xE0000000, false},  // 224.0.0.0
      {0xEFFF4D1C, false},  // the announcement group
      {0xF0000000, false},  // 240.0.0.0
      {0xFFFFFFFF, false},  // 255.255.255.255
  };
  for (const auto& c : cases) EXPECT_EQ(IsHostAddress(c.ip), c.host) << lan::DottedIPv4(c.ip);
}

// Sends datagrams to the receiver from a UDP socket on 127.0.0.1.
class FakeAnnouncer {
 public:
  explicit FakeAnnouncer(std::uint16_t to) : socket_(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    target_.sin_family = AF_INET;
    target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target_.sin_port = htons(to);
  }
  void Send(const std::vector<std::uint8_t>& datagram) {
    ASSERT_EQ(sendto(socket_.Get(), reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()),
                     0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_),
              static_cast<int>(datagram.size()));
  }
  void Announce(const Announcement& announcement) { Send(EncodeAnnouncement(announcement)); }

 private:
  OwnedSocket socket_;
  sockaddr_in target_{};
};

class ServerSearchTest : public NetTest {
 protected:
  void SetUp() override {
    std::string error;
    receiver_ = AnnouncementReceiver::OnLoopback(0, error);
    ASSERT_NE(receiver_, nullptr) << error;
  }
  // The search, where every port but those in refusing_ answers as engine-sim.
  std::optional<HeardAnnouncement> Find(const ServerSearch& search, std::chrono::milliseconds wait) {
    const auto deadline = AnnouncementReceiver::Clock::now() + wait;
    return FindServer(*receiver_, search, deadline, [this, deadline](const HeardAnnouncement& heard, auto until) {
      EXPECT_EQ(until, deadline) << "the check ends by the search's deadline";
      checked_.push_back(PortToCheck(heard.announcement).port);
      return refusing_.count(checked_.back()) == 0;
    });
  }
  std::unique_ptr<AnnouncementReceiver> receiver_;
  std::set<std::uint16_t> refusing_;
  std::vector<std::uint16_t> checked_;
};

TEST_F(ServerSearchTest, TheFirstAnswerIsTakenForeignDatagramsAndOtherNamesPassedOver) {
  FakeAnnouncer announcer(receiver_->Port());
  announcer.Send({'B', 'E', 'C', 'N', 0, 1, 2});
  announcer.Send(std::vector<std::uint8_t>(200, 'E'));
  std::vector<std::uint8_t> longer = EncodeAnnouncement({8001, 0, "SIMPC", "1.0.0"});
  longer.push_back('!');
  announcer.Send(longer);
  announcer.Announce({8002, 0, "OTHERPC", "1.0.0"});
  announcer.Announce({0, 8080, "SIMPC", "1.0.0"});
  announcer.Announce({8003, 0, "SimPC", "1.0.0"});
  announcer.Announce({8004, 0, "SIMPC", "1.0.0"});

  const std::optional<HeardAnnouncement> found = Find({"simpc", true}, std::chrono::seconds(5));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->ip, 0x7F000001u);
  EXPECT_EQ(found->announcement.tcpPort, 8003) << "the first that answers";
  EXPECT_EQ(found->announcement.name, "SimPC");
  const std::optional<HeardAnnouncement> next = Find({"simpc", true}, std::chrono::seconds(5));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->announcement.tcpPort, 8004);
}

TEST_F(ServerSearchTest, AnAddressThatDoesNotAnswerIsPassedOverAndNotCheckedAgain) {
  FakeAnnouncer announcer(receiver_->Port());
  refusing_ = {8001, 8080};
  announcer.Announce({8001, 0, "SIMPC", "1.0.0"});
  announcer.Announce({8001, 0, "SIMPC", "1.0.0"});
  announcer.Announce({0, 8080, "SIMPC", "1.0.0"});
  announcer.Announce({8002, 8080, "SIMPC", "1.0.0"});
  const std::optional<HeardAnnouncement> found = Find({"", false}, std::chrono::seconds(5));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->announcement.tcpPort, 8002);
  EXPECT_EQ(checked_, (std::vector<std::uint16_t>{8001, 8080, 8002})) << "the data port when announced, once each";
}

TEST_F(ServerSearchTest, ThePortHeldSaysWhy) {
  std::string error;
  EXPECT_EQ(AnnouncementReceiver::OnLoopback(receiver_->Port(), error), nullptr);
  // Both hosts give the code; the text is the system's own.
  EXPECT_NE(error.find("cannot listen on UDP port " + std::to_string(receiver_->Port()) + ": "), std::string::npos)
      << error;
  EXPECT_NE(error.find(" (socket error 10048)"), std::string::npos) << error;
}

TEST_F(ServerSearchTest, ATypedPortTakesAnAnnouncementWithoutADataServer) {
  FakeAnnouncer announcer(receiver_->Port());
  announcer.Announce({0, 8080, "TABLETS", "1.0.0"});
  const std::optional<HeardAnnouncement> found = Find({"", false}, std::chrono::seconds(5));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->announcement.webPort, 8080);
}

TEST_F(ServerSearchTest, NothingAnsweringEndsAtTheDeadline) {
  FakeAnnouncer announcer(receiver_->Port());
  announcer.Announce({8000, 0, "OTHERPC", "1.0.0"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Find({"SIMPC", true}, std::chrono::milliseconds(400)).has_value());
  const double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.39);
  EXPECT_LT(waited, 1.5);
}

}  // namespace
}  // namespace panel::test
