// A data server's reply as the connection delivers it: cut into blocks
// anywhere. Input: blocks, each a header byte h then its bytes: h < 0x80 is a
// block of the next h bytes; h >= 0x80 a block of ((h & 0x7F) + 1) * 512
// copies of the next byte (so that the reply limit is in reach).
// Property: the reassembly gives exactly the bytes before the stream's first
// zero byte, fails exactly when kReplyLimit bytes come without one, and waits
// for more otherwise.
#include <string>
#include <vector>

#include "data/reply_text.h"
#include "runtime/exceptions.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::string> Blocks(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> blocks;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t header = data[at++];
    if (header < 0x80) {
      const std::size_t length = std::min<std::size_t>(header, size - at);
      blocks.emplace_back(reinterpret_cast<const char*>(data + at), length);
      at += length;
    } else {
      const char fill = at < size ? static_cast<char>(data[at++]) : 'x';
      blocks.emplace_back(static_cast<std::size_t>((header & 0x7F) + 1) * 512, fill);
    }
  }
  return blocks;
}

std::string Describe(const std::optional<std::string>& text, bool failed) {
  if (failed) return "conversion error";
  return text ? "reply of " + std::to_string(text->size()) + " bytes" : "still waiting";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> blocks = Blocks(data, size);

  std::string stream;
  for (const auto& block : blocks) stream += block;
  const std::size_t zero = stream.find('\0');
  const bool expectFailure = zero == std::string::npos ? stream.size() >= panel::kReplyLimit : zero >= panel::kReplyLimit;
  std::optional<std::string> expected;
  if (!expectFailure && zero != std::string::npos) expected = stream.substr(0, zero);

  panel::ReplyAssembler assembler;
  std::optional<std::string> got;
  bool failed = false;
  try {
    for (const auto& block : blocks) {
      got = assembler.Add(reinterpret_cast<const std::uint8_t*>(block.data()), static_cast<std::int32_t>(block.size()));
      if (got) break;
    }
  } catch (const panel::EConvertError&) {
    failed = true;
  }
  panel::fuzz::Check(failed == expectFailure && got == expected, "reassembled reply",
                     Describe(expected, expectFailure), Describe(got, failed));
  if (got) {
    try {
      panel::ReplyToDouble(*got, '.');
    } catch (const panel::EConvertError&) {
    }
  }
  return 0;
}
