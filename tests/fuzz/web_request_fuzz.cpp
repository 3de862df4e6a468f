// A request's line and headers as the web server's decision sees them, after
// the HTTP library parsed them. Input: one byte of flags (bit 0 Upgrade sent,
// 1 a well-formed WebSocket upgrade, 2 Host sent, 3 Origin sent, 4 key sent,
// 5 version sent, 6 a header sent twice, 7 Transfer-Encoding sent), then method, target, Host, Origin, key and version, each
// ended by a line feed (missing ones are empty).
// Properties: a file is served only for GET with a Host naming this computer,
// no upgrade, no header twice, no body, and a path (before any '?') that is
// exactly one of the set's, the answer pointing into the set; the WebSocket
// is accepted only at /live for a well-formed upgrade with a key of 16
// base64 bytes, version 13, an Origin that is absent or the page's own, no
// header twice and no body; everything else is a 4xx; a Host taken as
// this computer's holds only the characters of names and IP literals; an
// Origin taken as the page's own is "http://" and the Host (either may
// carry the default port 80).
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/serve/web_request.h"

namespace {

constexpr std::string_view kMachine = "simpc";

bool NameCharacters(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  std::string_view rest = panel::fuzz::AsText(data + 1, size - 1);
  std::array<std::string_view, 6> parts{};
  for (std::string_view& part : parts) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    part = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  engine_sim::WebRequest request;
  request.method = parts[0];
  request.target = parts[1];
  request.upgradeSent = (flags & 1) != 0;
  request.websocketUpgrade = (flags & 2) != 0;
  if (flags & 4) request.host = parts[2];
  if (flags & 8) request.origin = parts[3];
  if (flags & 16) request.key = parts[4];
  if (flags & 32) request.version = parts[5];
  request.repeatedField = (flags & 64) != 0;
  request.transferEncoding = (flags & 128) != 0;
  const bool oneMeaning = !request.repeatedField && !request.transferEncoding;

  const engine_sim::WebAnswer answer = engine_sim::DecideWebRequest(request, kMachine);
  const std::string_view path = request.target.substr(0, request.target.find('?'));
  const std::string described = std::string(request.method) + " " + std::string(request.target);
  if (answer.kind == engine_sim::WebAnswer::Kind::File) {
    const bool inSet = answer.file >= engine_sim::kWebFiles.data() &&
                       answer.file < engine_sim::kWebFiles.data() + engine_sim::kWebFiles.size();
    panel::fuzz::Check(inSet && path == answer.file->target, "a file only for its exact path", described,
                       inSet ? std::string(answer.file->target) : "a file outside the set");
    panel::fuzz::Check(request.method == "GET" && oneMeaning && !request.upgradeSent && request.host &&
                           engine_sim::IsOwnHost(*request.host, kMachine),
                       "a file only for a plain GET to this computer", "refused", described);
  } else if (answer.kind == engine_sim::WebAnswer::Kind::Live) {
    panel::fuzz::Check(path == engine_sim::kLiveTarget && oneMeaning && request.websocketUpgrade && request.key &&
                           engine_sim::IsWebSocketKey(*request.key) && request.version == "13" && request.host &&
                           (!request.origin || engine_sim::IsOwnOrigin(*request.origin, *request.host)),
                       "the WebSocket only for a good upgrade from the page", "refused", described);
  } else {
    panel::fuzz::Check(answer.status >= 400 && answer.status < 600 && !answer.reason.empty(),
                       "a refusal is a 4xx or 503 with a reason", "4xx", std::to_string(answer.status));
  }

  if (engine_sim::IsOwnHost(parts[2], kMachine)) {
    panel::fuzz::Check(NameCharacters(parts[2]), "a Host taken as this computer's is a plain name", "name characters",
                       std::string(parts[2]));
  }
  if (engine_sim::IsOwnOrigin(parts[3], parts[2])) {
    const std::string origin = Lower(parts[3]);
    const std::string host = Lower(parts[2]);
    const auto withoutPort80 = [](std::string authority) {
      if (authority.ends_with(":80")) authority.resize(authority.size() - 3);
      return authority;
    };
    const bool same = origin.starts_with("http://") && withoutPort80(origin.substr(7)) == withoutPort80(host);
    panel::fuzz::Check(same, "an Origin taken as the page's own is http:// and the Host", "http://" + host, origin);
  }
  return 0;
}
