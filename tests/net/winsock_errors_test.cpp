// Real failures leave the same WinSock code and English text on both hosts:
// our layer's mapping of the system's errors natively, WinSock under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/NxCountedRef.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/net_fixture.h"

namespace panel::test {
namespace {

using WinSockErrors = NetTest;

TEST_F(WinSockErrors, RealFailuresGiveTheWinSockCodeAndText) {
  const RefusingPort refusing;

  const struct {
    const char* what;
    std::function<bool(TNxIpSocket&)> fails;
    int code;
    const char* text;
  } cases[] = {
      {"connect to a port nobody listens on",
       [&](TNxIpSocket& socket) {
         socket.SetAddress("127.0.0.1");
         socket.SetPort(refusing.PortText());
         socket.SetHandle(NewTcpHandle());
         return socket.Connect() == SOCKET_ERROR;
       },
       10061, "Connection refused"},
      {"look up a host name under .invalid",
       [](TNxIpSocket&) { return gethostbyname("no-such-host.invalid") == nullptr; }, 11001,
       "Host not found"},
      {"ask an unconnected handle for its peer",
       [](TNxIpSocket& socket) {
         socket.SetHandle(NewTcpHandle());
         sockaddr_in peer{};
         int size = sizeof peer;
         return getpeername(socket.GetHandle(), reinterpret_cast<sockaddr*>(&peer), &size) == SOCKET_ERROR;
       },
       10057, "Socket is not connected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto socket = MakeCounted<TNxIpSocket>();
    ASSERT_TRUE(c.fails(*socket)) << "the call did not fail";
    const int code = WSAGetLastError();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(socket->GetErrorText(), c.text);
  }
}

}  // namespace
}  // namespace panel::test
