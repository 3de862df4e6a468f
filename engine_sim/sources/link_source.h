// --source link: the simulator on this PC through the simulator-link client.
// engine-sim is then the data server on the simulator PC and serves no link
// of its own (the real interface module owns it).
//
// The ten engine readings (type 2, size 8) come from one link exchange of
// ten reads, made at most once every kRefreshInterval however many panels
// ask; any other request is read with an exchange of its own. While the
// simulator is not running every value is 0; the link is tried again at
// most once every kOpenRetryInterval until it opens, and once open the
// client finds a restarted simulator by itself. After a failed exchange (a
// simulator that hangs makes each one wait the client's full limit) every
// value is 0 and the link is not touched until kOpenRetryInterval has passed.
// The loaded aircraft's title (offset 0x3D00) is read with an exchange of
// its own at most once every kTitleInterval.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine_sim/sources/source.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

inline constexpr std::chrono::milliseconds kRefreshInterval{20};
inline constexpr std::chrono::seconds kOpenRetryInterval{1};
inline constexpr std::chrono::seconds kTitleInterval{1};

// The number in the first `size` bytes (little-endian) of a simulator value:
// type 2 is floating point (size 8 a double, size 4 a float, other sizes 0);
// type 1 a signed integer and any other type an unsigned integer, of 1 to 8
// bytes. A size of 0 or above 8 gives 0.
double DecodeSimulatorValue(const std::array<std::byte, 8>& bytes, std::uint32_t size, std::uint32_t type);

class LinkSource : public Source {
 public:
  using Clock = std::chrono::steady_clock;
  // now tells the time (tests pass their own clock).
  explicit LinkSource(std::function<Clock::time_point()> now = Clock::now);
  // Closes the link.
  ~LinkSource() override;
  LinkSource(const LinkSource&) = delete;
  LinkSource& operator=(const LinkSource&) = delete;

  // The readings of the latest exchange, refreshed first when it is older
  // than kRefreshInterval. Readings and Value may be called from several
  // servers' threads: one exchange at a time.
  panel::EngineReadings Readings() override;
  double Value(const ValueRequest& request) override;
  // The title the simulator's interface module gives; empty while unknown.
  panel::AircraftIdentity Aircraft() override;

 private:
  panel::EngineReadings FreshReadings();
  bool LinkReady();
  void Refresh();
  double ReadOnce(const ValueRequest& request);
  // Notes an exchange's outcome for the retry time; returns succeeded.
  bool Exchanged(bool succeeded);

  std::mutex mutex_;  // over everything below
  std::function<Clock::time_point()> now_;
  bool open_ = false;
  std::optional<Clock::time_point> lastOpenTry_;
  std::optional<Clock::time_point> lastRefresh_;
  std::optional<Clock::time_point> lastFailure_;
  std::optional<Clock::time_point> lastTitle_;
  std::string title_;
  panel::EngineReadings readings_;
};

}  // namespace engine_sim
