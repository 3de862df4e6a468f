// Network mode's requests and replies, as pure code: requests cut out of the
// bytes a client sends, checked, and answered with the value as text. The
// data server speaks it and every source answers its requests (source.h),
// so it sits below both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/engine_readings.h"

namespace engine_sim {

// This many bytes without a zero byte among them are no request (the longest
// has 32 before its zero byte): a request's text is shorter.
inline constexpr std::size_t kRequestLimit = 64;

struct ValueRequest {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t type = 0;
};

// "offset,size,type": three unsigned 32-bit decimal numbers, nothing else (no
// blanks, no signs). Nothing for any other text.
std::optional<ValueRequest> ParseValueRequest(std::string_view text);

// The value the server answers for an offset: the engine reading stored
// there, 0 for any other offset.
double ServedValue(const panel::EngineReadings& readings, std::uint32_t offset);

// The reply's bytes: the shortest decimal text that reads back as exactly
// value (exponent form where that is shorter), with separator in place of
// the full stop, then one zero byte. A value that is not a finite number
// (a simulator may hold one) is sent as 0: the panel takes no text for it.
std::string ReplyBytes(double value, char separator);

// Cuts one connection's incoming bytes into requests.
class RequestSplitter {
 public:
  void Add(std::string_view bytes) { pending_.append(bytes); }
  // The next whole request's text (without its zero byte), or nothing until
  // one has come. overlong is set when kRequestLimit bytes wait without a zero
  // byte; the connection is beyond help then.
  std::optional<std::string> Take(bool& overlong);

 private:
  std::string pending_;
};

}  // namespace engine_sim
