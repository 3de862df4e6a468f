#include "data/reply_text.h"

#include <algorithm>
#include <charconv>

#include "runtime/exceptions.h"
#include "runtime/text.h"

namespace panel {

namespace {

// How much of an overlong reply its error message shows.
constexpr std::size_t kShownOfOverlong = 40;

[[noreturn]] void RaiseNotAFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The power of ten of the leading digit of digits x 10^exponent, where the
// first integerDigits of digits stand before the point; far below zero when
// every digit is 0.
long LeadingPower(std::string_view digits, std::size_t integerDigits, long exponent) {
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string_view::npos) return -1000000;
  return exponent + static_cast<long>(integerDigits) - static_cast<long>(firstNonZero) - 1;
}

}  // namespace

std::string RequestText(std::int32_t offset, const std::string& size) {
  return std::to_string(offset) + "," + size + ",2";
}

std::string TextRequestText(std::int32_t offset, std::uint32_t size) {
  return std::to_string(offset) + "," + std::to_string(size) + "," + std::to_string(kTextRequestType);
}

double ReplyToDouble(std::string_view reply, char separator) {
  const std::string text = Trim(reply);
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t integerStart = at;
  at = SkipDigits(text, at);
  std::string digits = text.substr(integerStart, at - integerStart);
  const std::size_t integerDigits = digits.size();
  if (at < text.size() && text[at] == separator) {
    const std::size_t fractionStart = ++at;
    at = SkipDigits(text, at);
    digits += text.substr(fractionStart, at - fractionStart);
  }
  if (digits.empty()) RaiseNotAFloat(reply);
  std::string exponent = "0";
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    const std::size_t exponentStart = ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponentDigits = at;
    at = SkipDigits(text, at);
    if (at == exponentDigits) RaiseNotAFloat(reply);
    exponent = text.substr(exponentStart, at - exponentStart);
  }
  if (at != text.size()) RaiseNotAFloat(reply);

  // The same number in the form from_chars reads, whatever the separator.
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of
  // a sum that starts with a literal.
  std::string plain(negative ? "-" : "");
  plain.append(digits, 0, integerDigits).append(".").append(digits, integerDigits).append("e").append(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Beyond a double's range: too large is not a value, too small is 0.
    long power = 0;
    const std::string_view magnitude = exponent[0] == '+' ? std::string_view(exponent).substr(1) : exponent;
    const auto parsed = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), power);
    if (parsed.ec == std::errc::result_out_of_range) power = magnitude[0] == '-' ? -100000 : 100000;
    if (LeadingPower(digits, integerDigits, std::clamp(power, -100000L, 100000L)) >= 0) RaiseNotAFloat(reply);
    return negative ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != plain.data() + plain.size()) RaiseNotAFloat(reply);
  return value;
}

std::optional<std::string> ReplyAssembler::Add(const std::uint8_t* block, std::int32_t length) {
  if (block == nullptr || length <= 0) return std::nullopt;
  const char* bytes = reinterpret_cast<const char*>(block);
  const char* end = bytes + length;
  const char* zero = std::find(bytes, end, '\0');
  text_.append(bytes, zero);
  if (text_.size() >= kReplyLimit) {
    const std::string shown = text_.substr(0, kShownOfOverlong) + "...";
    text_.clear();
    RaiseNotAFloat(shown);
  }
  if (zero == end) return std::nullopt;
  std::string reply = std::move(text_);
  text_.clear();
  return reply;
}

}  // namespace panel
