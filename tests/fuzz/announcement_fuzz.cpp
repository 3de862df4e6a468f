// A datagram on the announcement port: any bytes, read by the panel's
// announcement parser. The datagram gets a heap block of exactly its length,
// so that any read past its end is caught. Checks besides memory safety: a
// datagram is taken only when it is exactly as long as its two lengths say,
// its texts are printable and within their limits, it names a port, and
// encoding what was taken gives back the very same bytes.
#include <string>
#include <vector>

#include "data/announcement.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> datagram(data, data + size);
  const std::optional<panel::Announcement> announcement = panel::ParseAnnouncement(datagram.data(), datagram.size());
  if (!announcement) return 0;
  const std::size_t expected = 11 + announcement->name.size() + announcement->version.size();
  panel::fuzz::Check(size == expected, "taken only at its exact length", std::to_string(expected),
                     std::to_string(size));
  panel::fuzz::Check(announcement->name.size() >= 1 && announcement->name.size() <= panel::kMostNameBytes &&
                         announcement->version.size() >= 1 && announcement->version.size() <= panel::kMostVersionBytes,
                     "texts within their limits", "1..63 and 1..15",
                     std::to_string(announcement->name.size()) + " and " + std::to_string(announcement->version.size()));
  for (const std::string* text : {&announcement->name, &announcement->version}) {
    for (const char c : *text) {
      panel::fuzz::Check(c >= 0x21 && c <= 0x7E, "texts printable", "0x21..0x7E", *text);
    }
  }
  panel::fuzz::Check(announcement->tcpPort != 0 || announcement->webPort != 0, "a port named", "a port", "both 0");
  panel::fuzz::Check(panel::EncodeAnnouncement(*announcement) == datagram, "encodes back to the same bytes",
                     "the datagram", "other bytes");
  return 0;
}
