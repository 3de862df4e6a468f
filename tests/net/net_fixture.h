// The fixture of the socket library tests: WinSock is started once per suite,
// as the program starts it before its body.
#pragma once

#include <gtest/gtest.h>

#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/loopback.h"

namespace panel::test {

class NetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWinSock(); }
};

// Targets the listener, attaches handle and connects.
inline void ConnectTo(INxSocketInterface& socket, const LoopbackListener& listener,
                      SOCKET handle = NewTcpHandle()) {
  socket.SetAddress("127.0.0.1");
  socket.SetPort(listener.PortText());
  socket.SetHandle(handle);
  ASSERT_EQ(socket.Connect(), 0) << "connect failed: " << socket.GetErrorText();
}

}  // namespace panel::test
