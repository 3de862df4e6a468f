#include "data/announcement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace panel {

namespace {

constexpr std::array<std::uint8_t, 4> kTag = {'E', 'P', 'A', 'N'};
constexpr std::uint8_t kFormatVersion = 1;
constexpr std::size_t kNameLengthAt = 9;

bool IsPrintable(std::uint8_t byte) { return byte >= 0x21 && byte <= 0x7E; }

void PutPort(std::vector<std::uint8_t>& out, std::uint16_t port) {
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

// The text's length byte and its bytes, cut to most, unprintable bytes as '?'.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t most) {
  const std::size_t length = text.empty() ? 1 : std::min(text.size(), most);
  out.push_back(static_cast<std::uint8_t>(length));
  if (text.empty()) {
    out.push_back('?');
    return;
  }
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    out.push_back(IsPrintable(byte) ? byte : '?');
  }
}

std::uint16_t PortAt(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The text whose length byte is at bytes[at], when it fits below size with a
// length in 1..most and printable bytes; at then points past it.
std::optional<std::string> TextAt(const std::uint8_t* bytes, std::size_t size, std::size_t& at, std::size_t most) {
  if (at >= size) return std::nullopt;
  const std::size_t length = bytes[at];
  if (length < 1 || length > most || size - at - 1 < length) return std::nullopt;
  std::string text;
  for (std::size_t i = at + 1; i < at + 1 + length; ++i) {
    if (!IsPrintable(bytes[i])) return std::nullopt;
    text.push_back(static_cast<char>(bytes[i]));
  }
  at += 1 + length;
  return text;
}

}  // namespace

std::vector<std::uint8_t> EncodeAnnouncement(const Announcement& announcement) {
  std::vector<std::uint8_t> out(kTag.begin(), kTag.end());
  out.push_back(kFormatVersion);
  PutPort(out, announcement.tcpPort);
  PutPort(out, announcement.webPort);
  PutText(out, announcement.name, kMostNameBytes);
  PutText(out, announcement.version, kMostVersionBytes);
  return out;
}

std::optional<Announcement> ParseAnnouncement(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size <= kNameLengthAt) return std::nullopt;
  for (std::size_t i = 0; i < kTag.size(); ++i) {
    if (bytes[i] != kTag[i]) return std::nullopt;
  }
  if (bytes[4] != kFormatVersion) return std::nullopt;
  Announcement announcement;
  announcement.tcpPort = PortAt(bytes + 5);
  announcement.webPort = PortAt(bytes + 7);
  if (announcement.tcpPort == 0 && announcement.webPort == 0) return std::nullopt;
  std::size_t at = kNameLengthAt;
  std::optional<std::string> name = TextAt(bytes, size, at, kMostNameBytes);
  if (!name) return std::nullopt;
  std::optional<std::string> version = TextAt(bytes, size, at, kMostVersionBytes);
  if (!version || at != size) return std::nullopt;
  announcement.name = std::move(*name);
  announcement.version = std::move(*version);
  return announcement;
}

}  // namespace panel
