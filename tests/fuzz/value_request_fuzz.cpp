// A network client's bytes: any, cut into the pieces a connection delivers and
// answered by engine-sim's data server code. Input: one byte giving the piece
// length (1 to 64), then the stream.
// Properties: the requests taken are the stream's zero-ended texts, in order,
// until one is longer than the limit (then the connection is given up); a
// parsed request prints back as its text; and every reply the server would
// send for any value reads back on the panel as that same value (0 for one
// that is not a finite number), with either decimal separator.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "data/reply_text.h"
#include "runtime/exceptions.h"
#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/common/value_request.h"

namespace {

struct Outcome {
  std::vector<std::string> requests;
  bool overlong = false;
  bool operator==(const Outcome&) const = default;
};

// The stream cut at its zero bytes, as a connection's reader must see it.
Outcome Expected(std::string_view stream) {
  Outcome outcome;
  std::size_t at = 0;
  for (std::size_t zero = stream.find('\0'); zero != std::string_view::npos; zero = stream.find('\0', at)) {
    if (zero - at >= engine_sim::kRequestLimit) {
      outcome.overlong = true;
      return outcome;
    }
    outcome.requests.emplace_back(stream.substr(at, zero - at));
    at = zero + 1;
  }
  outcome.overlong = stream.size() - at >= engine_sim::kRequestLimit;
  return outcome;
}

Outcome Split(std::string_view stream, std::size_t piece) {
  Outcome outcome;
  engine_sim::RequestSplitter splitter;
  for (std::size_t at = 0; at < stream.size() && !outcome.overlong; at += piece) {
    splitter.Add(stream.substr(at, piece));
    while (auto request = splitter.Take(outcome.overlong)) outcome.requests.push_back(*request);
  }
  return outcome;
}

std::string Describe(const Outcome& outcome) {
  std::string text = std::to_string(outcome.requests.size()) + " requests";
  for (const auto& request : outcome.requests) text += " [" + request + "]";
  return text + (outcome.overlong ? ", overlong" : "");
}

void CheckReplyReadsBack(double value, char separator) {
  std::string reply = engine_sim::ReplyBytes(value, separator);
  panel::fuzz::Check(!reply.empty() && reply.back() == '\0', "reply ends with its zero byte", "zero byte", reply);
  reply.pop_back();
  double read = 0;
  try {
    read = panel::ReplyToDouble(reply, separator);
  } catch (const panel::EConvertError& error) {
    panel::fuzz::Check(false, "the panel takes the server's reply", reply, error.Message());
  }
  // Values that are not numbers go as 0.
  const double sent = std::isfinite(value) ? value : 0;
  panel::fuzz::Check(std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(sent) || (read == 0 && sent == 0),
                     "reply read back as the served value", reply, std::to_string(read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % engine_sim::kRequestLimit + 1;
  const std::string_view stream = panel::fuzz::AsText(data + 1, size - 1);
  const Outcome expected = Expected(stream);
  const Outcome got = Split(stream, piece);
  panel::fuzz::Check(got == expected, "requests cut from the stream", Describe(expected), Describe(got));

  for (const auto& text : got.requests) {
    const auto request = engine_sim::ParseValueRequest(text);
    if (!request) continue;
    const std::string printed =
        std::to_string(request->offset) + "," + std::to_string(request->size) + "," + std::to_string(request->type);
    if (text.find(",0") == std::string::npos && text.front() != '0') {
      panel::fuzz::Check(printed == text, "a request prints back as its text", text, printed);
    }
    const double value = std::bit_cast<double>(std::uint64_t{request->offset} << 32 | request->size);
    CheckReplyReadsBack(value, '.');
    CheckReplyReadsBack(value, ',');
  }
  return 0;
}
