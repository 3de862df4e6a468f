#include "engine_sim/sources/flightgear/flightgear_source.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine_sim/common/background_thread.h"
#include "engine_sim/common/program_folder.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/sources/flightgear/flightgear_feed.h"
#include "lan/ipv4_text.h"
#include "lan/udp_socket.h"

namespace engine_sim {

namespace {

// How long a wait for a datagram may last before the thread looks for a
// stop again.
constexpr std::chrono::milliseconds kLongestWait{100};
// The largest UDP payload: a datagram is never cut short.
constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

struct FlightGearSource::State {
  State(const FlightGearOptions& options, std::unique_ptr<lan::UdpSocket> socket)
      : socket(std::move(socket)), feed(options.limits) {}

  std::unique_ptr<lan::UdpSocket> socket;
  mutable std::mutex lock;
  FlightGearFeed feed;          // under lock
  std::uint64_t datagrams = 0;  // under lock
  ChangeSignal* changes = nullptr;  // the source's, set before the thread starts
  std::jthread thread;

  void Receive(const std::stop_token& stop) {
    std::vector<std::byte> buffer(kLargestDatagram);
    lan::UdpAddress from;
    while (!stop.stop_requested()) {
      const std::optional<std::size_t> got = socket->Receive(buffer, from, kLongestWait);
      if (!got || *got == 0) continue;
      {
        const std::lock_guard<std::mutex> hold(lock);
        ++datagrams;
        feed.Take(std::string_view(reinterpret_cast<const char*>(buffer.data()), *got), FlightGearFeed::Clock::now());
        if (feed.NoJsbSimWarningDue()) {
          ReportErrorText("engine-sim: FlightGear shows a gas generator running but ITT and propeller speed stay 0:\n"
                          "the aircraft is not a JSBSim turboprop (a YASim one has none of the engine properties\n"
                          "the protocol file reads), so the panel cannot show it\n");
        }
      }
      changes->Announce();
    }
  }
};

FlightGearSource::FlightGearSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

FlightGearSource::~FlightGearSource() {
  if (state_->thread.joinable()) {
    state_->thread.request_stop();
    state_->thread.join();
  }
}

std::unique_ptr<FlightGearSource> FlightGearSource::Listen(const FlightGearOptions& options, std::string& error) {
  const std::optional<std::uint32_t> ip = lan::ParseDottedIpv4(options.address);
  if (!ip) {
    error = "--source flightgear: \"" + options.address + "\" is not an IPv4 address";
    return nullptr;
  }
  std::string why;
  std::unique_ptr<lan::UdpSocket> socket = lan::UdpSocket::Open(*ip, options.port, why);
  if (!socket) {
    error = "cannot receive FlightGear's lines on " + options.address + " UDP port " + std::to_string(options.port) +
            ": " + why;
    return nullptr;
  }
  auto state = std::make_unique<State>(options, std::move(socket));
  State* receiving = state.get();
  auto source = std::make_unique<FlightGearSource>(std::move(state));
  receiving->changes = &source->Changes();
  receiving->thread = StartBackgroundThread([receiving](std::stop_token stop) { receiving->Receive(stop); });
  return source;
}

std::uint16_t FlightGearSource::Port() const { return state_->socket->Port(); }

panel::EngineReadings FlightGearSource::Readings() {
  const std::lock_guard<std::mutex> hold(state_->lock);
  return state_->feed.Readings(FlightGearFeed::Clock::now());
}

panel::AircraftIdentity FlightGearSource::Aircraft() {
  const std::lock_guard<std::mutex> hold(state_->lock);
  return {"", "", state_->feed.Aircraft(FlightGearFeed::Clock::now())};
}

std::optional<std::uint64_t> FlightGearSource::Exchanges() const {
  const std::lock_guard<std::mutex> hold(state_->lock);
  return state_->datagrams;
}

SourceChoice FlightGearChoice(const FlightGearOptions& options) {
  SourceChoice choice;
  choice.make = [options](std::string& error) -> std::unique_ptr<Source> {
    std::unique_ptr<FlightGearSource> source = FlightGearSource::Listen(options, error);
    if (!source) return nullptr;
    char lines[160];
    std::snprintf(lines, sizeof lines,
                  "flightgear port: %u\nFlightGear aircraft: propeller 100 %% = %g rpm, torque 100 %% = %g ft lb\n",
                  static_cast<unsigned>(source->Port()), options.limits.maxPropRpm, options.limits.ratedTorqueFtLb);
    // Queued: the link server is not serving yet.
    ReportText(lines);
    return source;
  };
  return choice;
}

std::string ProtocolFileBesideProgram() {
  constexpr const char* kName = "engine-panel.xml";
  const std::optional<std::filesystem::path> folder = ProgramFolder();
  return folder ? (*folder / kName).string() : kName;
}

}  // namespace engine_sim
