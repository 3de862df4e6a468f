#include "engine_sim/sources/link_source.h"

#include <bit>
#include <cstring>

#include "data/link_client.h"
#include "data/sim_offsets.h"

namespace engine_sim {

namespace {

constexpr std::uint32_t kFloatType = 2;
constexpr std::uint32_t kSignedType = 1;

std::uint64_t LittleEndian(const std::array<std::byte, 8>& bytes, std::uint32_t size) {
  std::uint64_t value = 0;
  for (std::uint32_t i = 0; i < size; ++i) value |= std::to_integer<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

const panel::EngineField* EngineFieldAt(std::uint32_t offset) {
  for (const panel::EngineField& field : panel::kEngineFields) {
    if (field.offset == offset) return &field;
  }
  return nullptr;
}

}  // namespace

double DecodeSimulatorValue(const std::array<std::byte, 8>& bytes, std::uint32_t size, std::uint32_t type) {
  if (size == 0 || size > 8) return 0;
  const std::uint64_t raw = LittleEndian(bytes, size);
  if (type == kFloatType) {
    if (size == 8) return std::bit_cast<double>(raw);
    if (size == 4) return std::bit_cast<float>(static_cast<std::uint32_t>(raw));
    return 0;
  }
  if (type == kSignedType && size < 8 && (raw >> (8 * size - 1)) != 0) {
    return static_cast<double>(static_cast<std::int64_t>(raw | (~std::uint64_t{0} << (8 * size))));
  }
  if (type == kSignedType) return static_cast<double>(static_cast<std::int64_t>(raw));
  return static_cast<double>(raw);
}

LinkSource::LinkSource(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

LinkSource::~LinkSource() { panel::LinkClose(); }

double LinkSource::Value(const ValueRequest& request) {
  const std::lock_guard lock(mutex_);
  const panel::EngineField* field = EngineFieldAt(request.offset);
  if (field == nullptr || request.size != panel::kEngineValueSize || request.type != kFloatType) {
    return ReadOnce(request);
  }
  return FreshReadings().*(field->field);
}

panel::AircraftIdentity LinkSource::Aircraft() {
  const std::lock_guard lock(mutex_);
  const Clock::time_point now = now_();
  if (!lastTitle_ || now - *lastTitle_ >= kTitleInterval) {
    lastTitle_ = now;
    char title[panel::kAircraftTitleSize] = {};
    panel::LinkResult result;
    const bool read = LinkReady() && panel::LinkRead(panel::kAircraftTitleOffset, panel::kAircraftTitleSize, title,
                                                     result) && Exchanged(panel::LinkProcess(result));
    title_ = read ? std::string(title, strnlen(title, sizeof title)) : std::string();
  }
  return {title_, "", ""};
}

panel::EngineReadings LinkSource::Readings() {
  const std::lock_guard lock(mutex_);
  return FreshReadings();
}

panel::EngineReadings LinkSource::FreshReadings() {
  const Clock::time_point now = now_();
  if (!lastRefresh_ || now - *lastRefresh_ >= kRefreshInterval) {
    lastRefresh_ = now;
    Refresh();
  }
  return readings_;
}

bool LinkSource::LinkReady() {
  const Clock::time_point now = now_();
  // A simulator that did not answer is left alone until the retry time:
  // each exchange with a hung one waits the client's full limit.
  if (lastFailure_ && now - *lastFailure_ < kOpenRetryInterval) return false;
  if (open_) return true;
  if (lastOpenTry_ && now - *lastOpenTry_ < kOpenRetryInterval) return false;
  lastOpenTry_ = now;
  panel::LinkResult result;
  open_ = panel::LinkOpen(0, result);
  return open_;
}

void LinkSource::Refresh() {
  panel::EngineReadings fresh;
  panel::LinkResult result;
  if (LinkReady()) {
    for (const panel::EngineField& field : panel::kEngineFields) {
      panel::LinkRead(field.offset, panel::kEngineValueSize, &(fresh.*field.field), result);
    }
    // A failed exchange leaves every field 0.
    Exchanged(panel::LinkProcess(result));
  }
  readings_ = fresh;
}

double LinkSource::ReadOnce(const ValueRequest& request) {
  if (request.size == 0 || request.size > 8 || !LinkReady()) return 0;
  std::array<std::byte, 8> bytes{};
  panel::LinkResult result;
  panel::LinkRead(request.offset, request.size, bytes.data(), result);
  if (!Exchanged(panel::LinkProcess(result))) return 0;
  return DecodeSimulatorValue(bytes, request.size, request.type);
}

bool LinkSource::Exchanged(bool succeeded) {
  if (succeeded) {
    lastFailure_.reset();
  } else {
    lastFailure_ = now_();
  }
  return succeeded;
}

std::optional<SourceChoice> ParseLinkSource(const std::optional<std::string>& argument, std::string& error) {
  if (argument) {
    error = "--source link takes no \"=" + *argument + "\"";
    return std::nullopt;
  }
  return SourceChoice{[](std::string&) { return std::make_unique<LinkSource>(); }, false};
}

}  // namespace engine_sim
