// engine-sim's web server, by hand (bench/run): from a value changed at the
// source to the first WebSocket message carrying it, with the page alone and
// beside a page that stopped reading, and a bare one-way send of a
// message-sized block between two loopback sockets of one process (median
// and 99th percentile of each, and their ratios); then engine-sim's CPU with
// the scenario: serving --tcp without --web, with --web and no page, and
// with 64 pages connected and reading, and the ratios. Not part of the tests.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency_figures.h"
#include "data/link_endpoint.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/support/set_source.h"
#include "tests/support/web_client.h"
#include "engine_sim/serve/web_server.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int kLatencySamples = 300;
constexpr auto kCpuWindow = 5s;

using panel::bench::Figures;
using panel::bench::Summary;

// Microseconds from Set to the page's message with the new value; spaced
// more than a push interval apart, so no change waits for the rate limit.
// besideStalled: with another page open that never reads.
std::vector<double> SourceToMessage(bool besideStalled) {
  panel::test::SetSource source;
  std::string error;
  auto server = engine_sim::WebServer::Listen({}, std::nullopt, source, error);
  std::vector<double> samples;
  if (!server) {
    std::fprintf(stderr, "web-bench: %s\n", error.c_str());
    return samples;
  }
  server->Start();
  // Its small receive buffer fills within the first pushes.
  std::optional<panel::test::WebClient> stalled;
  if (besideStalled && !stalled.emplace(server->Port(), 2048).OpenLive(server->Port())) return samples;
  panel::test::WebClient page(server->Port());
  if (!page.OpenLive(server->Port()) || !page.ReadReadings()) return samples;
  for (int i = 1; i <= kLatencySamples; ++i) {
    std::this_thread::sleep_for(25ms);
    panel::EngineReadings next;
    next.NH1 = i;
    const auto changed = Clock::now();
    source.Set(next);
    const auto got = page.ReadReadings(2000ms);
    if (!got || got->NH1 != i) return {};
    samples.push_back(Micros(Clock::now() - changed).count());
  }
  return samples;
}

// Microseconds of one send of 82 bytes to the first byte's arrival at the
// other end of a loopback connection.
std::vector<double> BareOneWay() {
  panel::test::OwnedSocket listener(panel::test::NewTcpHandle());
  sockaddr_in address = panel::test::LoopbackAddress(0);
  int length = sizeof address;
  bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener.Get(), 1);
  panel::test::OwnedSocket sender(panel::test::NewTcpHandle());
  connect(sender.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  panel::test::OwnedSocket receiver(accept(listener.Get(), nullptr, nullptr));
  std::vector<double> samples;
  char block[82] = {};
  for (int i = 0; i < kLatencySamples * 10; ++i) {
    const auto sent = Clock::now();
    send(sender.Get(), block, sizeof block, 0);
    std::size_t got = 0;
    while (got < sizeof block) {
      const int n = recv(receiver.Get(), block, static_cast<int>(sizeof block - got), 0);
      if (n <= 0) return {};
      got += static_cast<std::size_t>(n);
    }
    samples.push_back(Micros(Clock::now() - sent).count());
  }
  return samples;
}

// engine-sim with its standard output on a pipe.
class EngineSim {
 public:
  explicit EngineSim(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), ENGINE_SIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, ENGINE_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = fdopen(out[0], "r");
  }
  ~EngineSim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) fclose(output_);
  }

  // The number after "label: " in the first such line; 0 when none came.
  unsigned Reported(const std::string& label) {
    char line[256];
    while (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) {
      const std::string text(line);
      if (text.starts_with(label + ": ")) return static_cast<unsigned>(std::stoul(text.substr(label.size() + 2)));
    }
    return 0;
  }

  // Seconds of CPU the process has used so far, user and system.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

// engine-sim's CPU share over kCpuWindow while pages read every message.
double CpuShare(EngineSim& sim, std::list<panel::test::WebClient>& pages, std::size_t& messages) {
  const double before = sim.CpuSeconds();
  const auto start = Clock::now();
  messages = 0;
  while (Clock::now() - start < kCpuWindow) {
    if (pages.empty()) std::this_thread::sleep_for(10ms);
    for (panel::test::WebClient& page : pages) {
      if (page.ReadReadings(1ms)) ++messages;
    }
  }
  return (sim.CpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  panel::StartWinSock();
  const std::vector<double> web = SourceToMessage(false);
  const std::vector<double> beside = SourceToMessage(true);
  const std::vector<double> bare = BareOneWay();
  if (web.empty() || beside.empty() || bare.empty()) {
    std::fprintf(stderr, "web-bench: a measurement failed\n");
    return 1;
  }
  const Figures w = Summary(web);
  const Figures s = Summary(beside);
  const Figures b = Summary(bare);
  std::printf("source change to WebSocket message: median %.0f us, p99 %.0f us\n", w.median, w.p99);
  std::printf("the same beside a stalled page:     median %.0f us, p99 %.0f us\n", s.median, s.p99);
  std::printf("bare loopback send, 82 bytes:       median %.0f us, p99 %.0f us\n", b.median, b.p99);
  std::printf("ratio web / bare: median %.1f, p99 %.1f\n", w.median / b.median, w.p99 / b.p99);
  std::printf("ratio beside a stalled page / alone: median %.2f, p99 %.2f\n", s.median / w.median, s.p99 / w.p99);

  // The scenario changes every moment: a push every frame to every page.
  setenv(panel::kLinkEndpointVariable, ("engine-panel-web-bench-" + std::to_string(getpid())).c_str(), 1);
  std::list<panel::test::WebClient> pages;
  std::size_t messages = 0;
  double plain = 0;
  {
    EngineSim sim({"--tcp", "0"});
    if (sim.Reported("tcp port") == 0) return 1;
    plain = CpuShare(sim, pages, messages);
  }
  EngineSim sim({"--web", "0"});
  const auto port = static_cast<std::uint16_t>(sim.Reported("web port"));
  if (port == 0) {
    std::fprintf(stderr, "web-bench: engine-sim printed no web port\n");
    return 1;
  }
  const double idle = CpuShare(sim, pages, messages);
  // Each device holds a share of the pages only: the pages come from as many loopback addresses.
  for (std::size_t i = 0; i < engine_sim::kMostPages; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i / engine_sim::kMostPagesPerAddress);
    if (!pages.emplace_back(port, 0, from.c_str()).OpenLive(port)) return 1;
  }
  const double full = CpuShare(sim, pages, messages);
  std::printf("engine-sim CPU: without --web %.2f %%, --web with no page %.2f %%, with 64 pages %.2f %% "
              "(%.0f messages a second in all)\n",
              100 * plain, 100 * idle, 100 * full,
              static_cast<double>(messages) / std::chrono::duration<double>(kCpuWindow).count());
  std::printf("ratio 64 pages / no page: %.1f; 64 pages / without --web: %.1f\n", full / std::max(idle, 1e-6),
              full / std::max(plain, 1e-6));
  return 0;
}
