// Where engine-sim takes the values it serves: one small interface, and one
// file per source. The link server (on hosts where the source serves the
// link), the data server of network mode and the web server all serve
// whichever source main was given; none knows which one it is.
//
// A source must provide:
//   - Readings(): the ten engine readings in the panel's raw units (torque and
//     propeller speed as fractions, 1 = 100 %; ITT raw, shown as 0.357 x;
//     NH and NL in percent). While the simulator behind the source is gone,
//     every reading is 0 (a stale value must never be shown as live).
//   - Value(): the answer to a data-server request. The default answers the
//     engine reading at the request's offset whatever its size and type, and
//     0 for any other offset; a source that can read other offsets overrides it.
//   - Changes(): announced by a source that knows when its readings change
//     (a datagram came), outside its own lock: the web server then calls
//     Readings() on the announcing thread and pushes them at once. A source
//     that cannot tell announces nothing and is looked at on a timer.
//   - Exchanges(): the count of its own exchanges with its simulator (link
//     blocks, datagrams received), when it has one: "exchanges: N" then
//     reports it instead of the link blocks served.
//   - SimulatorLimits(): the limits the simulator gives for its aircraft, in
//     what each dial shows (render/dial_limits.h); nothing when it gives none.
//   - Aircraft(): what the simulator says of the aircraft it flies (its
//     title, ICAO type designator, name); empty texts while unknown.
//
// What every server serves of the aircraft comes from the base class:
// AircraftTitle() (the link serves it; the panel matches its own profiles by
// it) and AircraftLimits(), the simulator's limits beaten, limit by limit, by
// those of the profile given with UseProfiles that matches Aircraft(), so
// that the page, the panel in network mode, the exceedances and the panel on
// the link all see the same limits for the same aircraft.
//
// Threads: Readings, Value, Aircraft and SimulatorLimits are called from the
// link server's thread, the data server's, the web server's and the
// exceedance log's at the same time, so a source guards its own state.
// Exchanges may be called from any thread. UseProfiles must be called before
// any of them runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/aircraft_profiles.h"
#include "engine_sim/common/change_signal.h"
#include "engine_sim/common/value_request.h"
#include "render/dial_limits.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

class Source {
 public:
  virtual ~Source() = default;
  virtual panel::EngineReadings Readings() = 0;
  virtual double Value(const ValueRequest& request) { return ServedValue(Readings(), request.offset); }
  virtual std::optional<std::uint64_t> Exchanges() const { return std::nullopt; }
  virtual panel::AircraftIdentity Aircraft() { return {}; }
  virtual std::optional<panel::AircraftLimits> SimulatorLimits() { return std::nullopt; }
  ChangeSignal& Changes() { return changes_; }

  // The profiles AircraftLimits matches Aircraft() against; none before.
  void UseProfiles(std::vector<panel::AircraftProfile> profiles) { profiles_ = std::move(profiles); }
  // LimitsFor the first matching profile and SimulatorLimits().
  std::optional<panel::AircraftLimits> AircraftLimits();
  // The aircraft as one text: its title, else its name, else its ICAO.
  std::string AircraftTitle();

 private:
  ChangeSignal changes_;
  std::vector<panel::AircraftProfile> profiles_;
};

// The aircraft the scenario and --fixed fly.
inline constexpr const char* kStandInTitle = "engine-sim stand-in twin turboprop";

// What `--source NAME[=ARGUMENT]` chose, checked when the options are parsed
// and made later by main (opening sockets, starting threads). make returns
// nothing, with the reason in error, when the source cannot start.
// servesLink is false only for a source that reads this host's simulator
// link itself (the real interface module owns the link then): main serves
// no link for it, and the options then need a server of another kind.
struct SourceChoice {
  std::function<std::unique_ptr<Source>(std::string& error)> make;
  bool servesLink = true;
};

// The sources, each in a file of its own. A --source kind's parser takes
// the text after "NAME=" as argument, nothing for a plain NAME; it gives
// nothing, with an error text, for an argument the source does not take.
//   The scenario, scenario_source.cpp: speed scenario seconds per real second from now.
//   Both fly an aircraft of that title (Aircraft).
std::unique_ptr<Source> MakeScenarioSource(double speed, const std::string& title = kStandInTitle);
//   --fixed, fixed_source.cpp: the same readings always.
std::unique_ptr<Source> MakeFixedSource(const panel::EngineReadings& readings,
                                        const std::string& title = kStandInTitle);
//   --source link, link_source.cpp: the simulator through this host's link client.
std::optional<SourceChoice> ParseLinkSource(const std::optional<std::string>& argument, std::string& error);
//   --source xplane[=HOST[:PORT]], xplane_source.cpp: X-Plane over its UDP dataref interface.
std::optional<SourceChoice> ParseXPlaneSource(const std::optional<std::string>& argument, std::string& error);
//   --source flightgear, flightgear_source.h: FlightGear's generic-protocol lines over UDP, chosen
//   with the aircraft's figures of other options (flightgear_options.h) by FlightGearChoice.

}  // namespace engine_sim
