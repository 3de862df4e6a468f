// engine-sim --source flightgear: FlightGear's generic-protocol lines
// (tools/flightgear/engine-panel.xml), received over UDP on a thread of
// their own, served as the panel's readings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/engine_readings.h"
#include "data/link_block.h"
#include "tools/engine_sim/flightgear_line.h"
#include "tools/engine_sim/sim_values.h"
#include "tools/engine_sim/value_provider.h"

namespace engine_sim {

inline constexpr std::uint16_t kFlightGearDefaultPort = 5500;

struct FlightGearOptions {
  std::string address = "127.0.0.1";  // IPv4 address to receive on
  std::uint16_t port = kFlightGearDefaultPort;  // 0: the system picks one
  AircraftLimits limits;
};

class FlightGearSource {
 public:
  // Binds a UDP socket to options.address and options.port; WinSock must
  // have been started. Nothing when that fails, with the reason in error.
  static std::unique_ptr<FlightGearSource> Listen(const FlightGearOptions& options, std::string& error);
  // Stops receiving and closes the socket.
  ~FlightGearSource();
  FlightGearSource(const FlightGearSource&) = delete;
  FlightGearSource& operator=(const FlightGearSource&) = delete;

  // The UDP port it receives on.
  std::uint16_t Port() const;
  // Receives on a thread of its own until destruction.
  void Start();
  // The readings now (any thread): the last good line's, all zero while
  // none has come for kFlightGearSilence.
  panel::EngineReadings Now() const;

  // Made by Listen only.
  struct State;
  explicit FlightGearSource(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// Where FlightGear's protocol file engine-panel.xml lies: beside this
// program, as the packages and the build put it. Just the file name when the
// program's own path is unknown.
std::string ProtocolFileBesideProgram();

// A FlightGearSource as the link server and the data server ask for values:
// one reading of the source per link exchange, and per data-server request.
class FlightGearValues : public panel::ValueSource, public ValueProvider {
 public:
  explicit FlightGearValues(const FlightGearSource& source) : source_(source) {}
  void BeginBlock() override { current_ = source_.Now(); }
  void Read(std::uint32_t offset, std::span<std::byte> out) override { ReadSimulatorBytes(current_, offset, out); }
  void Write(std::uint32_t, std::span<const std::byte>) override {}
  double Value(const ValueRequest& request) override { return ServedValue(source_.Now(), request.offset); }

 private:
  const FlightGearSource& source_;
  panel::EngineReadings current_;  // the link server's thread only
};

}  // namespace engine_sim
