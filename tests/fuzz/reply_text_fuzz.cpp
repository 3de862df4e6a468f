// A data server's reply text: any bytes, converted with both decimal
// separators. Properties: the only failure is EConvertError; an accepted text
// gives a finite number; a text of plain digits gives the same number with
// either separator.
#include <cmath>
#include <string>

#include "data/reply_text.h"
#include "runtime/exceptions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::optional<double> Convert(std::string_view text, char separator) {
  try {
    const double value = panel::ReplyToDouble(text, separator);
    panel::fuzz::Check(std::isfinite(value), "an accepted reply is a finite number", "finite", std::to_string(value));
    return value;
  } catch (const panel::EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = panel::fuzz::AsText(data, size);
  const auto point = Convert(text, '.');
  const auto comma = Convert(text, ',');
  if (text.find_first_of(".,") == std::string_view::npos) {
    panel::fuzz::Check(point == comma, "a reply without separator converts alike with both",
                       point ? std::to_string(*point) : "error", comma ? std::to_string(*comma) : "error");
  }
  return 0;
}
