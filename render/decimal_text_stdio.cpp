#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "render/decimal_text.h"

namespace panel {

std::string FixedText(double v, int decimals) {
  // The C library writes "nan" without the sign that <charconv> keeps.
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::optional<double> ReadDecimal(std::string_view text) {
  // What <charconv> refuses and strtod takes: a leading space or '+', hexadecimal.
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
      text.find_first_of("xX") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  // <charconv> gives no value for a number out of range.
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace panel
