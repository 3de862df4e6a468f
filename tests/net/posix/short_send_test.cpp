// A send call that takes fewer bytes than offered: here a send time-out ends
// blocking send calls early while the reader is slow (Linux then returns the
// count so far; on Windows a time-out leaves the socket unusable, so this
// runs natively only).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/NxCountedRef.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/net_fixture.h"

namespace panel::test {
namespace {

using ShortSend = NetTest;

TEST_F(ShortSend, TheRestOfTheBytesFollows) {
  LoopbackListener slow(8192);
  const SOCKET handle = NewTcpHandle(8192);
  const timeval sendTimeout{0, 200000};
  ASSERT_EQ(setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout),
                       sizeof sendTimeout),
            0);
  auto socket = MakeCounted<TNxIpSocket>();
  std::string report;
  socket->OnError = [&report](const std::string& text) { report = text; };
  ConnectTo(*socket, slow, handle);
  ServerPeer peer = slow.Accept();
  const std::string bytes = PatternBytes(1 << 20);
  // About 0.8 MB/s: each 200 ms send call ends with part of the bytes.
  SlowReader reader(peer, bytes.size(), 4096, std::chrono::milliseconds(5));

  EXPECT_TRUE(socket->Send(bytes.data(), static_cast<std::int32_t>(bytes.size())));
  EXPECT_EQ(report, "");
  const std::string arrived = reader.Finish();
  EXPECT_EQ(arrived.size(), bytes.size());
  EXPECT_TRUE(arrived == bytes) << "the bytes arrived altered or out of order";
}

}  // namespace
}  // namespace panel::test
