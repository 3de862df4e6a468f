#include "tests/net/host_faults.h"

#include <gtest/gtest.h>

#include "win32_api.h"

namespace panel::test {

NoNewSockets::NoNewSockets() {
  // Each start counts: clean up until WinSock says it is not started.
  while (WSACleanup() == 0) ++kept_;
}

NoNewSockets::~NoNewSockets() {
  for (long i = 0; i < kept_; ++i) {
    WSADATA data{};
    EXPECT_EQ(WSAStartup(0x0101, &data), 0);
  }
}

int NoNewSockets::Code() { return WSANOTINITIALISED; }

const char* NoNewSockets::Cannot() { return nullptr; }

int ClosedHandleCode() { return WSAENOTSOCK; }

// Nothing else makes these calls fail after a readable wait without a race.
HostFault ListeningByteCount() { return {0, "a listening socket has a byte count (0) here"}; }

HostFault RefusedDatagram() {
  return {0, "Wine's server takes a datagram socket's refusal before the program's recv can see it"};
}

}  // namespace panel::test
