// engine-sim started by a test on a link name of the test's own, serving the
// link with fixed values, and what it reports.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_readings.h"
#include "tests/support/child_process.h"

namespace panel::test {

// Distinct values, one per field, exact in binary; as --fixed takes them
// and as the readings they make.
extern const char* const kEngineSimFixedValues;
extern const EngineReadings kEngineSimFixedReadings;

// A link name no other test uses, from the running test's name and the time.
std::string UniqueLinkName();

// A test whose link client talks on a link name of its own, closed before
// and after the test.
class OwnLinkTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string link_ = UniqueLinkName();
};

class EngineSimProcess {
 public:
  // engine-sim --fixed kEngineSimFixedValues on link, with extra arguments.
  explicit EngineSimProcess(const std::string& link, const std::vector<std::string>& extra = {});

  // The exchange count of a report printed after this call: every exchange
  // made before the call is in it. Takes one to two seconds.
  std::uint64_t ExchangesSoFar();

  std::optional<int> Stop() { return process_.Stop(std::chrono::seconds(5)); }

 private:
  ChildProcess process_;
};

}  // namespace panel::test
