// The simulator link on Windows (run under Wine by bench/run-wine): one
// exchange of the ten engine reads with engine-sim beside a bare round trip
// of a message to the same window of that other process, same run, with the
// ratio. A small timing program of its own, since the cross build has no
// Google Benchmark. Not part of the tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "data/data_mode.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/sim_link.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "win32_api.h"

namespace {

using namespace panel;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 200;
constexpr int kRounds = 7;
constexpr int kPerRound = 500;

// The median over rounds of the mean time of one call in a round, in
// microseconds. Rounds of the two kinds alternate, so drift hits both alike.
template <typename Call>
double RoundMicroseconds(Call call) {
  const auto start = Clock::now();
  for (int i = 0; i < kPerRound; ++i) call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPerRound;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::string link = "engine-panel-bench-" + std::to_string(GetCurrentProcessId());
  test::SetEnvironment(kLinkEndpointVariable, link);
  test::ChildProcess sim(ENGINE_SIM_PROGRAM, {"--fixed", "Torque1=0.7"}, {{kLinkEndpointVariable, link}});
  UseLan = false;
  LinkResult result = LinkResult::NoFs;
  for (int i = 0; i < 500 && !LinkOpen(0, result); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const HWND server = FindWindowA(link.c_str(), nullptr);
  if (result != LinkResult::Ok || server == nullptr) {
    std::fprintf(stderr, "link-bench-win32: engine-sim did not serve (result %u)\n",
                 static_cast<unsigned>(result));
    return 1;
  }

  bool answered = true;
  const auto bareRoundTrip = [&] {
    DWORD_PTR reply = 0;
    answered &= SendMessageTimeoutA(server, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &reply) != 0;
  };
  double torque = 0;
  const auto tenReadExchange = [&] { torque = FetchReadingsSim().Torque1; };

  for (int i = 0; i < kWarmUp; ++i) {
    bareRoundTrip();
    tenReadExchange();
  }
  std::vector<double> bare;
  std::vector<double> exchange;
  for (int round = 0; round < kRounds; ++round) {
    bare.push_back(RoundMicroseconds(bareRoundTrip));
    exchange.push_back(RoundMicroseconds(tenReadExchange));
  }
  LinkClose();
  if (!answered || torque != 0.7) {
    std::fprintf(stderr, "link-bench-win32: the server did not answer every call\n");
    return 1;
  }

  const double bareUs = Median(bare);
  const double exchangeUs = Median(exchange);
  std::printf("bare round trip (WM_NULL to engine-sim's window): %8.1f us\n", bareUs);
  std::printf("ten-read exchange (FetchReadingsSim):             %8.1f us\n", exchangeUs);
  std::printf("ratio exchange / bare round trip:                 %8.2f\n", exchangeUs / bareUs);
  std::printf("(median of %d rounds of %d calls each)\n", kRounds, kPerRound);
  return 0;
}
