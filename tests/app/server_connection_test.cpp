// Network mode's server connection on a real window: made by every creation,
// released with the window, and the title when no server answers.
// Window suites: ServerConnectionTest
#include "app/server_connection.h"

#include <gtest/gtest.h>

#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "data/net_query.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/app/panel_fixture.h"
#include "tests/app/window_title.h"
#include "tests/net/loopback.h"

namespace panel::test {
namespace {

std::string NetworkSettings(const std::string& port) {
  return "[LAN]\r\nUSELAN=Y\r\nZANTOSERVER=127.0.0.1\r\nZANTOPORT=" + port + "\r\n" + kBorderedSettings;
}

class ServerConnectionTest : public PanelFixture {
 protected:
  static void SetUpTestSuite() { StartWinSock(); }
  void TearDown() override {
    PanelFixture::TearDown();
    NetExchange.reset();
    NetClient.reset();
    UseLan = false;
  }
};

TEST_F(ServerConnectionTest, EachCreationConnectsAnewAndTheWindowsEndClosesIt) {
  LoopbackListener server;
  Start(NetworkSettings(server.PortText()));
  ASSERT_TRUE(UseLan);
  ASSERT_TRUE(Open());
  ServerPeer first = server.Accept();
  ASSERT_NE(NetClient, nullptr);
  EXPECT_TRUE(NetClient->Connected());
  EXPECT_NE(NetExchange, nullptr);
  EXPECT_EQ(WindowTitle(PanelWindow), PanelTitleFor(true));

  RecreateWindowAt(PanelTitleFor(true));
  EXPECT_TRUE(first.SeesEndOfStream()) << "the old connection is closed";
  ServerPeer second = server.Accept();
  ASSERT_NE(PanelWindow, nullptr);
  EXPECT_TRUE(NetClient->Connected());

  DestroyPanelWindow();
  EXPECT_TRUE(second.SeesEndOfStream());
  EXPECT_EQ(NetClient, nullptr);
  EXPECT_EQ(NetExchange, nullptr);
  EXPECT_FALSE(server.HasPendingConnection()) << "one connection per creation";
}

TEST_F(ServerConnectionTest, NoServerGivesTheNotConnectedTitleAndThree) {
  RefusingPort refusing;
  Start(NetworkSettings(refusing.PortText()));
  // A creation that fails shows a modal box: make the window in simulator-link
  // mode, then connect as a creation in network mode does.
  UseLan = false;
  ASSERT_TRUE(Open());
  UseLan = true;
  EXPECT_EQ(ConnectServer(), 3);
  EXPECT_EQ(WindowTitle(PanelWindow), "KELPA Engine Panel v1.0 - Freeware         [NOT CONNECTED]");
  ASSERT_NE(NetClient, nullptr);
  EXPECT_FALSE(NetClient->Connected());

  ReleaseServer();
  EXPECT_NE(NetClient, nullptr) << "a client that is not connected is not freed";
  EXPECT_EQ(QueryRemoteValue(8232, "8"), 0.0);
}

TEST_F(ServerConnectionTest, ABadPortOrAddressIsNotCaughtAndThePortIsCheckedFirst) {
  Start(NetworkSettings("8000"));
  UseLan = false;
  ASSERT_TRUE(Open());
  UseLan = true;
  const struct {
    const char* port;
    const char* address;
    const char* raised;
  } cases[] = {
      {"no-such-service", "127.0.0.1", "Invalid port: no-such-service"},
      {"8000", "12345", "Invalid address: 12345"},
      {"no-such-service", "12345", "Invalid port: no-such-service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("port ") + c.port + ", address " + c.address);
    PanelSettings.ServerPort = c.port;
    PanelSettings.ServerAddress = c.address;
    std::string raised = "(nothing raised)";
    try {
      ConnectServer();
    } catch (const ENxSocketError& error) {
      raised = error.Message();
    }
    EXPECT_EQ(raised, c.raised);
  }
}

}  // namespace
}  // namespace panel::test
