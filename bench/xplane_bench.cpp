// X-Plane to the panel: from the X-Plane stand-in sending a new value to the
// first link exchange with engine-sim --source xplane that carries it,
// beside a bare UDP round trip between two sockets of one process, same run.
// Prints the median and 99th percentile of each and their ratios. Not part
// of the tests.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency_figures.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/sim_link.h"
#include "lan/udp_socket.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/xplane_stand_in.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int kLatencySamples = 300;
constexpr int kRoundTrips = 5000;
constexpr const char* kNh1 = "sim/cockpit2/engine/indicators/N1_percent[0]";

using panel::bench::Figures;
using panel::bench::Summary;

// Seconds from the stand-in's first datagram with a new NH1 to the first
// exchange that reads it; nothing when engine-sim does not serve.
std::vector<double> XPlaneToExchange() {
  const std::string link = "engine-panel-xplane-bench-" + std::to_string(getpid());
  panel::test::SetEnvironment(panel::kLinkEndpointVariable, link);
  panel::test::XPlaneStandIn xplane({{kNh1, 1}});
  panel::test::ChildProcess sim(ENGINE_SIM_PROGRAM, {"--source", "xplane=127.0.0.1:" + std::to_string(xplane.Port())},
                                {{panel::kLinkEndpointVariable, link}});
  panel::LinkResult result = panel::LinkResult::NoFs;
  for (int i = 0; i < 250 && !panel::LinkOpen(0, result); ++i) std::this_thread::sleep_for(20ms);
  std::vector<double> samples;
  if (result != panel::LinkResult::Ok) return samples;
  for (int i = 0; i < kLatencySamples; ++i) {
    const float value = static_cast<float>(2 + i % 90);
    xplane.Set(kNh1, value);
    const auto deadline = Clock::now() + 2s;
    while (Clock::now() < deadline && panel::FetchReadingsSim().NH1 != value) {
    }
    const Clock::time_point seen = Clock::now();
    const auto sent = xplane.SetSentAt();
    if (sent) samples.push_back(Micros(seen - *sent).count());
  }
  panel::LinkClose();
  return samples;
}

std::vector<double> BareUdpRoundTrips() {
  std::string error;
  const auto a = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
  const auto b = lan::UdpSocket::Open(lan::kLoopbackIp, 0, error);
  std::vector<double> samples;
  if (!a || !b) return samples;
  // An answer to all twelve subscriptions: the header and twelve pairs.
  std::array<std::byte, 5 + 12 * 8> datagram{};
  std::array<std::byte, 2048> buffer;
  lan::UdpAddress from;
  for (int i = 0; i < kRoundTrips; ++i) {
    const Clock::time_point start = Clock::now();
    a->Send({lan::kLoopbackIp, b->Port()}, datagram);
    b->Receive(buffer, from, 1s);
    b->Send(from, datagram);
    a->Receive(buffer, from, 1s);
    samples.push_back(Micros(Clock::now() - start).count());
  }
  return samples;
}

}  // namespace

int main() {
  const std::vector<double> latency = XPlaneToExchange();
  const std::vector<double> roundTrip = BareUdpRoundTrips();
  if (latency.empty() || roundTrip.empty()) {
    std::fprintf(stderr, "xplane-bench: engine-sim did not serve, or no UDP sockets\n");
    return 1;
  }
  const Figures x = Summary(latency);
  const Figures u = Summary(roundTrip);
  std::printf("X-Plane datagram to link exchange: median %.1f us, p99 %.1f us (%zu samples)\n", x.median, x.p99,
              latency.size());
  std::printf("bare UDP round trip:               median %.1f us, p99 %.1f us (%zu samples)\n", u.median, u.p99,
              roundTrip.size());
  std::printf("ratio: median %.2f, p99 %.2f\n", x.median / u.median, x.p99 / u.p99);
  return 0;
}
