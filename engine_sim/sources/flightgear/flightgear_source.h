// engine-sim --source flightgear[=[ADDRESS:]PORT]: FlightGear's
// generic-protocol lines (Protocol/engine-panel.xml, beside this file),
// received over UDP on a thread of their own and served as the panel's
// readings: the last good line's, all zero while none has come for
// kFlightGearSilence. Serves the link of its host too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine_sim/sources/flightgear/flightgear_options.h"
#include "engine_sim/sources/source.h"

namespace engine_sim {

class FlightGearSource : public Source {
 public:
  // Binds a UDP socket to options.address and options.port and starts
  // receiving; WinSock must have been started. Nothing when that fails, with
  // the reason in error.
  static std::unique_ptr<FlightGearSource> Listen(const FlightGearOptions& options, std::string& error);
  // Stops receiving and closes the socket.
  ~FlightGearSource() override;
  FlightGearSource(const FlightGearSource&) = delete;
  FlightGearSource& operator=(const FlightGearSource&) = delete;

  // The UDP port it receives on.
  std::uint16_t Port() const;
  // Any thread.
  panel::EngineReadings Readings() override;
  // Named by FlightGear's /sim/aircraft (the ninth field of a line).
  panel::AircraftIdentity Aircraft() override;
  // Datagrams received since start, good lines or not.
  std::optional<std::uint64_t> Exchanges() const override;

  // Made by Listen only.
  struct State;
  explicit FlightGearSource(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// What main makes for these options: the source, which prints
// "flightgear port: N" and the aircraft's figures once it receives.
SourceChoice FlightGearChoice(const FlightGearOptions& options);

// Where FlightGear's protocol file engine-panel.xml lies: beside this
// program, as the packages and the build put it. Just the file name when the
// program's own path is unknown.
std::string ProtocolFileBesideProgram();

}  // namespace engine_sim
