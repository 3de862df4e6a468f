// One panel frame at 400 x 400: DrawPanel + SwapBuffers beside a frame that
// only clears and swaps, and a whole simulator-link frame (the ten values
// fetched from engine-sim, then drawn) beside the same frame drawn from
// values at hand; a network-mode frame (ten queries to engine-sim's data
// server, the 1 ms sleep, the drawing) beside its floor: the same drawing,
// ten bare send/recv round trips to the same server on a plain TCP socket and
// a 1 ms sleep; and the two taken in turn, whose ratio a changing load on the
// machine does not sway; and a frame with an aircraft's limits shown (arcs
// and radials on every dial, readouts in colour, the limit watch stepped)
// beside one without, in turn, once the faces are painted; and that painting
// of the four faces on its own, which the first frame after each change of
// aircraft takes. In the same
// window and context, same run.
// All end with glFinish so that the drawing itself is measured.
//
// Needs an X display; bench/run starts a private Xvfb. Not part of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "app/panel_feeds.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/net_query.h"
#include "render/bmp_image.h"
#include "render/limit_face.h"
#include "render/limits_shown.h"
#include "render/panel_frame.h"
#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/icon_file.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using namespace panel;

// A panel in cruise.
constexpr EngineReadings kCruise{.Torque1 = 0.724, .Torque2 = 0.701, .PropRPM1 = 0.82, .PropRPM2 = 0.821,
                                 .ITT1 = 2011.2, .ITT2 = 2056.0, .NH1 = 88.5, .NL1 = 79.0, .NH2 = 88.1,
                                 .NL2 = 78.6};
// The same values as engine-sim's --fixed takes them.
constexpr const char* kCruiseFixed =
    "Torque1=0.724,Torque2=0.701,PropRPM1=0.82,PropRPM2=0.821,ITT1=2011.2,ITT2=2056.0,NH1=88.5,NL1=79.0,"
    "NH2=88.1,NL2=78.6";

class PanelWindow {
 public:
  PanelWindow() {
    for (const auto& entry : std::filesystem::directory_iterator(PANEL_ASSET_DIR)) {
      std::filesystem::copy_file(entry.path(), folder_.Path() / entry.path().filename());
    }
    folder_.Write("ZANTO.INI",
                  "[WINDOW]\r\nX=0\r\nY=0\r\n[WINSIZE]\r\nWIDTH=400\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n");
    ReadSettings();
    Recreating = true;
    open_ = CreatePanelWindow(PanelTitleFor(false), 400, 400, true);
  }
  ~PanelWindow() { DestroyPanelWindow(); }
  bool Open() const { return open_; }

 private:
  test::TempFolder folder_;
  bool open_ = false;
};

// Draws frames with draw, each shown and finished, in a fresh panel window.
template <typename Draw>
void Frames(benchmark::State& state, Draw draw) {
  PanelWindow window;
  if (!window.Open()) {
    state.SkipWithError("no panel window");
    return;
  }
  for (auto _ : state) {
    draw();
    SwapBuffers(PanelDC);
    glFinish();
  }
}

void PanelFrame(benchmark::State& state) {
  Frames(state, [] { DrawPanel(kCruise); });
}

void ClearFrame(benchmark::State& state) {
  Frames(state, [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
}

// engine-sim serving the cruise values, with the link open.
class ServedCruise {
 public:
  ServedCruise()
      : link_("engine-panel-bench-" + std::to_string(getpid())),
        sim_(ENGINE_SIM_PROGRAM, {"--fixed", kCruiseFixed}, {{kLinkEndpointVariable, link_}}) {
    test::SetEnvironment(kLinkEndpointVariable, link_);
    for (int i = 0; i < 250 && !LinkOpen(0, result_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~ServedCruise() { LinkClose(); }
  bool Open() const { return result_ == LinkResult::Ok; }

 private:
  std::string link_;
  test::ChildProcess sim_;
  LinkResult result_ = LinkResult::NoFs;
};

void LinkFrame(benchmark::State& state) {
  ServedCruise served;
  if (!served.Open()) {
    state.SkipWithError("engine-sim did not serve");
    return;
  }
  Frames(state, [] { RenderPanelSim(); });
}

// engine-sim serving the cruise values as the data server, with NetClient
// connected to it as a window creation in network mode connects it.
class ServedOverTcp {
 public:
  ServedOverTcp()
      : sim_(ENGINE_SIM_PROGRAM, {"--tcp", "0", "--separator", ".", "--fixed", kCruiseFixed},
             {{kLinkEndpointVariable, "engine-panel-bench-tcp-" + std::to_string(getpid())}}) {
    StartWinSock();
    const auto line = sim_.ReadLine(std::chrono::seconds(10));
    if (!line || line->rfind("tcp port: ", 0) != 0) return;
    port_ = line->substr(10);
    UseLan = true;
    NetExchange = std::make_unique<TNxDataExchange>();
    NetClient = std::make_unique<TNxTcpBlockClient>();
    NetClient->SetPort(port_);
    NetClient->SetAddress("127.0.0.1");
    NetClient->Connect();
  }
  ~ServedOverTcp() {
    NetExchange.reset();
    NetClient.reset();
    UseLan = false;
  }
  bool Open() const { return NetClient != nullptr && NetClient->Connected(); }
  u_short Port() const { return static_cast<u_short>(std::stoi(port_)); }

 private:
  test::ChildProcess sim_;
  std::string port_;
};

void NetFrame(benchmark::State& state) {
  ServedOverTcp served;
  if (!served.Open()) {
    state.SkipWithError("engine-sim did not serve over TCP");
    return;
  }
  Frames(state, [] { RenderPanelNet(); });
}

// One request and its reply on a bare blocking socket.
void RoundTrip(SOCKET socket, const std::string& request) {
  send(socket, request.data(), static_cast<int>(request.size()), 0);
  char reply[64];
  int got = 0;
  do {
    const int n = recv(socket, reply + got, static_cast<int>(sizeof reply) - got, 0);
    if (n <= 0) return;
    got += n;
  } while (reply[got - 1] != '\0' && got < static_cast<int>(sizeof reply));
}

// A plain TCP connection to the same server.
class BareConnection {
 public:
  explicit BareConnection(u_short port) : socket_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    connected_ = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BareConnection() { closesocket(socket_); }
  bool Connected() const { return connected_; }
  // The floor of a network-mode frame's fetching: ten round trips and 1 ms.
  void TenRoundTripsAndSleep() const {
    const std::string request("8232,8,2", 9);
    for (int i = 0; i < 10; ++i) RoundTrip(socket_, request);
    Sleep(1);
  }

 private:
  SOCKET socket_;
  bool connected_ = false;
};

void NetFloorFrame(benchmark::State& state) {
  ServedOverTcp served;
  const BareConnection bare(served.Port());
  if (!served.Open() || !bare.Connected()) {
    state.SkipWithError("engine-sim did not serve over TCP");
    return;
  }
  Frames(state, [&] {
    bare.TenRoundTripsAndSleep();
    DrawPanel(kCruise);
  });
}

// Network-mode frames and floor frames taken in turn, so that a changing load
// on the machine falls on both alike; the counters give each one's mean and
// the ratio of their frame rates (network mode / floor).
void NetAgainstFloor(benchmark::State& state) {
  ServedOverTcp served;
  const BareConnection bare(served.Port());
  PanelWindow window;
  if (!served.Open() || !bare.Connected() || !window.Open()) {
    state.SkipWithError("no engine-sim over TCP or no panel window");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration network{};
  Clock::duration floor{};
  for (auto _ : state) {
    const auto start = Clock::now();
    RenderPanelNet();
    SwapBuffers(PanelDC);
    glFinish();
    const auto middle = Clock::now();
    bare.TenRoundTripsAndSleep();
    DrawPanel(kCruise);
    SwapBuffers(PanelDC);
    glFinish();
    network += middle - start;
    floor += Clock::now() - middle;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["network_ms"] = std::chrono::duration<double, std::milli>(network).count() / frames;
  state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / frames;
  state.counters["fps_ratio"] = std::chrono::duration<double>(floor) / std::chrono::duration<double>(network);
}

// A twin turboprop's limits on every dial; the cruise ITT lies past its red
// radial, so its readouts flash and stay red.
AircraftLimits CruiseLimits() {
  AircraftLimits limits;
  limits.ittUnit = IttUnit::PanelScale;
  limits.Of(DialRow::Torque) = {ValueRange{0, 100}, ValueRange{100, 103}, 103.0, std::nullopt, {{{103, 110}, 20}}, {}};
  limits.Of(DialRow::Propeller) = {ValueRange{80, 100}, std::nullopt, 101.5, std::nullopt, {}, {}};
  limits.Of(DialRow::Itt) = {ValueRange{400, 690}, ValueRange{690, 700}, 700.0, std::nullopt, {}, StartLimit{1000, 5}};
  limits.Of(DialRow::NhNl) = {ValueRange{62, 104}, std::nullopt, 104.0, std::nullopt, {}, {}};
  return limits;
}

// Frames with limits and frames without taken in turn; the counters give
// each one's mean and the ratio of their times (with / without).
void LimitsAgainstNone(benchmark::State& state) {
  PanelWindow window;
  if (!window.Open()) {
    state.SkipWithError("no panel window");
    return;
  }
  PanelLimitWatch watch;
  using Clock = std::chrono::steady_clock;
  const auto seconds = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
  watch.SetLimits(CruiseLimits(), seconds());
  std::vector<DialExceedance> ended;
  // The frame that paints the faces, as the first after a change of aircraft.
  DrawPanel(kCruise, {}, watch.Step(kCruise, seconds(), ended));
  glFinish();
  Clock::duration with{};
  Clock::duration without{};
  for (auto _ : state) {
    const auto start = Clock::now();
    DrawPanel(kCruise, {}, watch.Step(kCruise, seconds(), ended));
    SwapBuffers(PanelDC);
    glFinish();
    const auto middle = Clock::now();
    DrawPanel(kCruise);
    SwapBuffers(PanelDC);
    glFinish();
    with += middle - start;
    without += Clock::now() - middle;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["with_ms"] = std::chrono::duration<double, std::milli>(with).count() / frames;
  state.counters["without_ms"] = std::chrono::duration<double, std::milli>(without).count() / frames;
  state.counters["time_ratio"] = std::chrono::duration<double>(with) / std::chrono::duration<double>(without);
}

// An aircraft's marks painted into the four faces' pictures (512 x 512, as
// the generator draws them), as when the limits change.
void PaintFaces(benchmark::State& state) {
  const LimitsShown shown = ShowLimits(CruiseLimits());
  constexpr int kSide = 512;
  for (auto _ : state) {
    for (const LimitMarks& marks : shown.marks) {
      RgbImage face{kSide, kSide, std::vector<std::uint8_t>(kSide * kSide * 3)};
      PaintLimitMarks(face, marks);
      benchmark::DoNotOptimize(face.pixels.data());
    }
  }
}

BENCHMARK(PanelFrame)->Name("Frame/panel")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(LimitsAgainstNone)
    ->Name("Frame/panel with an aircraft's limits against without, in turn")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(PaintFaces)->Name("Faces/an aircraft's marks painted into the four faces")->Unit(benchmark::kMillisecond);
BENCHMARK(LinkFrame)->Name("Frame/panel fed by the link")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(NetFrame)->Name("Frame/network mode")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(NetFloorFrame)
    ->Name("Frame/floor of network mode: drawing, 10 bare round trips, 1 ms")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(NetAgainstFloor)
    ->Name("Frame/network mode against its floor, in turn")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
BENCHMARK(ClearFrame)->Name("Frame/clear")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
