#include "tests/net/host_faults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "win32_api.h"

namespace panel::test {

namespace {

#ifdef PANEL_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

NoNewSockets::NoNewSockets() {
  rlimit limit{};
  EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  kept_ = static_cast<long>(limit.rlim_cur);
  // Every descriptor below the lowest free one is taken: a limit there
  // leaves none.
  const int lowestFree = open("/dev/null", O_RDONLY);
  EXPECT_GE(lowestFree, 0);
  close(lowestFree);
  limit.rlim_cur = static_cast<rlim_t>(lowestFree);
  EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

NoNewSockets::~NoNewSockets() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(kept_);
  EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

int NoNewSockets::Code() { return WSAEMFILE; }

// The sanitizers' runtime opens descriptors of its own to check the type of
// the error being raised; with none left it takes that error for a fault.
const char* NoNewSockets::Cannot() {
  return kSanitized ? "the sanitizers' runtime needs descriptors of its own while the error is raised" : nullptr;
}

int ClosedHandleCode() { return WSAEBADF; }

HostFault ListeningByteCount() { return {WSAEINVAL, nullptr}; }

HostFault RefusedDatagram() { return {WSAECONNREFUSED, nullptr}; }

}  // namespace panel::test
