// The simulator link on Linux: one exchange of the ten engine reads with
// engine-sim beside a bare round trip of the same bytes over a socket pair
// to an echoing child process, same run. Not part of the tests.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "data/data_mode.h"
#include "data/link_block.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/sim_link.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"

namespace {

using namespace panel;

// A ten-read request with its length prefix, as the link sends it.
constexpr std::size_t kExchangeBytes = 4 + 10 * (panel::kRead32HeaderSize + 8) + panel::kTerminatorSize;

void TenReadExchange(benchmark::State& state) {
  const std::string link = "engine-panel-bench-" + std::to_string(getpid());
  test::SetEnvironment(kLinkEndpointVariable, link);
  test::ChildProcess sim(ENGINE_SIM_PROGRAM, {"--fixed", "Torque1=0.7"}, {{kLinkEndpointVariable, link}});
  LinkResult result = LinkResult::NoFs;
  for (int i = 0; i < 250 && !LinkOpen(0, result); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (result != LinkResult::Ok) {
    state.SkipWithError("engine-sim did not serve");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FetchReadingsSim());
  LinkClose();
}

void BareRoundTrip(benchmark::State& state) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::array<char, kExchangeBytes> buffer;
    for (;;) {
      std::size_t got = 0;
      while (got < buffer.size()) {
        const ssize_t n = read(ends[1], buffer.data() + got, buffer.size() - got);
        if (n <= 0) _exit(0);
        got += static_cast<std::size_t>(n);
      }
      if (write(ends[1], buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) _exit(0);
    }
  }
  close(ends[1]);
  std::array<char, kExchangeBytes> buffer{};
  for (auto _ : state) {
    if (write(ends[0], buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) break;
    std::size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = read(ends[0], buffer.data() + got, buffer.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  close(ends[0]);
  waitpid(child, nullptr, 0);
}

BENCHMARK(TenReadExchange)->Name("Link/ten-read exchange with engine-sim")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BareRoundTrip)->Name("Link/bare round trip, socket pair")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
