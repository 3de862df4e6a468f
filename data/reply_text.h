// The texts of network mode: the request for one value, and the reply turned
// back into a number. Pure code; the caller passes the decimal separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace panel {

// The most bytes a reply may hold before its zero byte.
inline constexpr std::size_t kReplyLimit = 64 * 1024;

// "<offset in decimal>,<size>,2", e.g. "8232,8,2".
std::string RequestText(std::int32_t offset, const std::string& size);

// engine-sim's own request type: the reply is the text held at the offset
// (the aircraft's title or limits, data/sim_offsets.h), not a number.
inline constexpr int kTextRequestType = 100;
// "<offset in decimal>,<size>,100".
std::string TextRequestText(std::int32_t offset, std::uint32_t size);

// The reply text as a number. Accepted: blanks (codes 0 to 32) before and
// after, an optional '+' or '-', decimal digits (at least one) with at most
// one decimal separator, then optionally 'E' or 'e', an optional sign and
// digits. A value too small for a double gives 0. Anything else, a value too
// large for a double included, raises EConvertError
// "'<text>' is not a valid floating point value".
double ReplyToDouble(std::string_view text, char separator);

// Puts one reply together from the blocks the connection delivers, which may
// cut it anywhere.
class ReplyAssembler {
 public:
  // Takes the next block (length bytes; none when length <= 0). Returns the
  // reply text once its zero byte has arrived; bytes after that zero byte
  // are dropped. Raises EConvertError "'<start of the text>...' is not a valid
  // floating point value" when kReplyLimit bytes have come without one.
  std::optional<std::string> Add(const std::uint8_t* block, std::int32_t length);

 private:
  std::string text_;
};

}  // namespace panel
