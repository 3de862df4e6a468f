#include "engine_sim/serve/web_request.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine_sim {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool AllOf(std::string_view text, int (*test)(int)) {
  return std::ranges::all_of(text, [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// Four decimal numbers 0 to 255 with dots between them.
bool IsIpv4Literal(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    const std::size_t end = part < 3 ? text.find('.') : text.size();
    if (end == std::string_view::npos) return false;
    const std::string_view number = text.substr(0, end);
    if (number.empty() || number.size() > 3 || !AllOf(number, isdigit) || std::stoi(std::string(number)) > 255) {
      return false;
    }
    text.remove_prefix(part < 3 ? end + 1 : end);
  }
  return true;
}

bool IsIpv6Literal(std::string_view text) {
  return text.size() > 2 && text.front() == '[' && text.back() == ']' &&
         std::ranges::all_of(text.substr(1, text.size() - 2),
                             [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
}

// The name part of a Host value, without a :PORT of digits; nothing when
// what follows the last colon outside brackets is not a port.
std::optional<std::string_view> HostName(std::string_view host) {
  const std::size_t bracket = host.rfind(']');
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) return host;
  const std::string_view port = host.substr(colon + 1);
  if (port.empty() || port.size() > 5 || !AllOf(port, isdigit)) return std::nullopt;
  return host.substr(0, colon);
}

// An authority without a trailing default port.
std::string_view WithoutDefaultPort(std::string_view authority) {
  constexpr std::string_view kDefault = ":80";
  if (authority.ends_with(kDefault)) authority.remove_suffix(kDefault.size());
  return authority;
}

bool IsBase64Character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; }

WebAnswer Refuse(int status, std::string_view reason) { return {WebAnswer::Kind::Refuse, status, nullptr, reason}; }

}  // namespace

bool IsOwnHost(std::string_view host, std::string_view machineName) {
  const std::optional<std::string_view> name = HostName(host);
  if (!name || name->empty()) return false;
  if (IsIpv4Literal(*name) || IsIpv6Literal(*name) || SameIgnoringCase(*name, "localhost")) return true;
  if (machineName.empty()) return false;
  if (SameIgnoringCase(*name, machineName)) return true;
  // The suffixes home routers and mDNS give a PC's name; no other: a name
  // under any domain an outsider controls would let a page of theirs in
  // (DNS rebinding).
  static constexpr std::array<std::string_view, 7> kHomeSuffixes = {
      ".local", ".lan", ".home", ".home.arpa", ".localdomain", ".internal", ".fritz.box"};
  return std::ranges::any_of(kHomeSuffixes, [&](std::string_view suffix) {
    return SameIgnoringCase(*name, std::string(machineName).append(suffix));
  });
}

bool IsWebSocketKey(std::string_view key) {
  // 16 bytes are 128 bits: 21 characters of 6 bits and one with 2, whose
  // other 4 bits are zero (A, Q, g or w).
  return key.size() == 24 && key.ends_with("==") && std::ranges::all_of(key.substr(0, 21), IsBase64Character) &&
         std::string_view("AQgw").find(key[21]) != std::string_view::npos;
}

bool IsOwnOrigin(std::string_view origin, std::string_view host) {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() < kScheme.size() || !SameIgnoringCase(origin.substr(0, kScheme.size()), kScheme)) return false;
  const std::string_view authority = WithoutDefaultPort(origin.substr(kScheme.size()));
  return !authority.empty() && SameIgnoringCase(authority, WithoutDefaultPort(host));
}

WebAnswer DecideWebRequest(const WebRequest& request, std::string_view machineName) {
  if (request.method != "GET") return Refuse(405, "only GET is served");
  if (!request.target.starts_with('/')) return Refuse(400, "the request names no path on this server");
  if (request.repeatedField) return Refuse(400, "a header that is sent once came more than once");
  if (request.transferEncoding) return Refuse(400, "a GET has no body");
  if (!request.host) return Refuse(400, "the request has no Host");
  if (!IsOwnHost(*request.host, machineName)) return Refuse(403, "the Host is not an address of this computer");
  const std::string_view path = request.target.substr(0, request.target.find('?'));
  if (path == kLiveTarget) {
    if (!request.upgradeSent) return Refuse(426, "the live values come over a WebSocket only");
    if (!request.websocketUpgrade) return Refuse(400, "not a WebSocket upgrade");
    if (!request.key || !IsWebSocketKey(*request.key)) return Refuse(400, "no valid Sec-WebSocket-Key");
    if (request.version != "13") return Refuse(426, "WebSocket version 13 only");
    if (request.origin && !IsOwnOrigin(*request.origin, *request.host)) {
      return Refuse(403, "the page asking is not this server's own");
    }
    return {WebAnswer::Kind::Live, 101, nullptr, {}};
  }
  if (request.upgradeSent) return Refuse(400, "upgrades are taken at /live only");
  if (path == kExceedancesTarget) return {WebAnswer::Kind::Exceedances, 200, nullptr, {}};
  for (const WebFile& file : kWebFiles) {
    if (path == file.target) return {WebAnswer::Kind::File, 200, &file, {}};
  }
  return Refuse(404, "not one of the page's files");
}

}  // namespace engine_sim
